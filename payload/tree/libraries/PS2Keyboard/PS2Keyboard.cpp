// Sample file of the Tolvexkit payload: libraries/PS2Keyboard/PS2Keyboard.cpp
// A release is built from the vendor's tree.
