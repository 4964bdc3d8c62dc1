// Sample file of the Tolvexkit payload: libraries/Metro/Metro.cpp
// A release is built from the vendor's tree.
