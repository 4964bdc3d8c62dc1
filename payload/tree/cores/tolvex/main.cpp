// Sample file of the Tolvexkit payload: cores/tolvex/main.cpp
// A release is built from the vendor's tree.
