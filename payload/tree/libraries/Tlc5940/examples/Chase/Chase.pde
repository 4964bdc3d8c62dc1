// Sample file of the Tolvexkit payload: libraries/Tlc5940/examples/Chase/Chase.pde
// A release is built from the vendor's tree.
