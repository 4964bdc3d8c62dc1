// Sample file of the Tolvexkit payload: libraries/x10/examples/x10_blink/x10_blink.pde
// A release is built from the vendor's tree.
