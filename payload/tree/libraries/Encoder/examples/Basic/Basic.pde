// Sample file of the Tolvexkit payload: libraries/Encoder/examples/Basic/Basic.pde
// A release is built from the vendor's tree.
