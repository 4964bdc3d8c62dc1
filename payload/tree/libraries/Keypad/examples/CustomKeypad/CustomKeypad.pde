// Sample file of the Tolvexkit payload: libraries/Keypad/examples/CustomKeypad/CustomKeypad.pde
// A release is built from the vendor's tree.
