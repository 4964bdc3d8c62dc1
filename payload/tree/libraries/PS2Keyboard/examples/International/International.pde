// Sample file of the Tolvexkit payload: libraries/PS2Keyboard/examples/International/International.pde
// A release is built from the vendor's tree.
