// Sample file of the Tolvexkit payload: cores/tolvex/keylayouts.h
// A release is built from the vendor's tree.
