// Sample file of the Tolvexkit payload: libraries/Metro/examples/blinking/blinking.pde
// A release is built from the vendor's tree.
