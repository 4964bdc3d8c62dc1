// Sample file of the Tolvexkit payload: cores/tolvex/Stream.cpp
// A release is built from the vendor's tree.
