// Sample file of the Tolvexkit payload: libraries/PS2Keyboard/examples/Serial_Keys/Serial_Keys.pde
// A release is built from the vendor's tree.
