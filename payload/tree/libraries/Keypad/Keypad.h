// Sample file of the Tolvexkit payload: libraries/Keypad/Keypad.h
// A release is built from the vendor's tree.
