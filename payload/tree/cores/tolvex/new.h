// Sample file of the Tolvexkit payload: cores/tolvex/new.h
// A release is built from the vendor's tree.
