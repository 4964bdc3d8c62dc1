// Sample file of the Tolvexkit payload: libraries/x10/x10.h
// A release is built from the vendor's tree.
