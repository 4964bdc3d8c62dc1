// Sample file of the Tolvexkit payload: cores/tolvex/wiring_shift.c
// A release is built from the vendor's tree.
