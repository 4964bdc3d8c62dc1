// Sample file of the Tolvexkit payload: cores/tolvex/Print.cpp
// A release is built from the vendor's tree.
