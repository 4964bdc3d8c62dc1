// Sample file of the Tolvexkit payload: cores/tolvex/wiring.c
// A release is built from the vendor's tree.
