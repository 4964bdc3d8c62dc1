// Sample file of the Tolvexkit payload: cores/tolvex/core_pins.h
// A release is built from the vendor's tree.
