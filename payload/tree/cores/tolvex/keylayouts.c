// Sample file of the Tolvexkit payload: cores/tolvex/keylayouts.c
// A release is built from the vendor's tree.
