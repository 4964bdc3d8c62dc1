// Sample file of the Tolvexkit payload: cores/tolvex/new.cpp
// A release is built from the vendor's tree.
