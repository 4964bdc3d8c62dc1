// Sample file of the Tolvexkit payload: libraries/Encoder/examples/NoInterrupts/NoInterrupts.pde
// A release is built from the vendor's tree.
