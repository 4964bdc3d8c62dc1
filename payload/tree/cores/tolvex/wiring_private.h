// Sample file of the Tolvexkit payload: cores/tolvex/wiring_private.h
// A release is built from the vendor's tree.
