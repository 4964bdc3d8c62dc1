// Sample file of the Tolvexkit payload: libraries/Keypad/examples/DynamicKeypad/DynamicKeypad.pde
// A release is built from the vendor's tree.
