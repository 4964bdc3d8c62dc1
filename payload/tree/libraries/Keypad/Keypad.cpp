// Sample file of the Tolvexkit payload: libraries/Keypad/Keypad.cpp
// A release is built from the vendor's tree.
