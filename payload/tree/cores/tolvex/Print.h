// Sample file of the Tolvexkit payload: cores/tolvex/Print.h
// A release is built from the vendor's tree.
