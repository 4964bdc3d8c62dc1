// Sample file of the Tolvexkit payload: libraries/Metro/Metro.h
// A release is built from the vendor's tree.
