// Sample file of the Tolvexkit payload: libraries/NewPing/NewPing.cpp
// A release is built from the vendor's tree.
