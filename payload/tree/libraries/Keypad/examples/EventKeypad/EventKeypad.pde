// Sample file of the Tolvexkit payload: libraries/Keypad/examples/EventKeypad/EventKeypad.pde
// A release is built from the vendor's tree.
