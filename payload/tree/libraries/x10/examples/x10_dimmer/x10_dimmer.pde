// Sample file of the Tolvexkit payload: libraries/x10/examples/x10_dimmer/x10_dimmer.pde
// A release is built from the vendor's tree.
