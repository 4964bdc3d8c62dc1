// Sample file of the Tolvexkit payload: libraries/NewPing/NewPing.h
// A release is built from the vendor's tree.
