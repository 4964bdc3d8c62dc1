// Sample file of the Tolvexkit payload: cores/tolvex/wiring.h
// A release is built from the vendor's tree.
