// Sample file of the Tolvexkit payload: libraries/x10/examples/x10_receive/x10_receive.pde
// A release is built from the vendor's tree.
