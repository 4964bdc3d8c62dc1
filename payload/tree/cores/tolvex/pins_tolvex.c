// Sample file of the Tolvexkit payload: cores/tolvex/pins_tolvex.c
// A release is built from the vendor's tree.
