// Sample file of the Tolvexkit payload: libraries/Keypad/examples/HelloKeypad/HelloKeypad.pde
// A release is built from the vendor's tree.
