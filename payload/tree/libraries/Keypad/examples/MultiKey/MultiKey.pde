// Sample file of the Tolvexkit payload: libraries/Keypad/examples/MultiKey/MultiKey.pde
// A release is built from the vendor's tree.
