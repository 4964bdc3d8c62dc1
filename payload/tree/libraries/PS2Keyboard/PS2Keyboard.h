// Sample file of the Tolvexkit payload: libraries/PS2Keyboard/PS2Keyboard.h
// A release is built from the vendor's tree.
