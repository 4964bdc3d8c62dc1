// Sample file of the Tolvexkit payload: libraries/PS2Keyboard/utility/int_pins.h
// A release is built from the vendor's tree.
