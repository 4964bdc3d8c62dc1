// Sample file of the Tolvexkit payload: libraries/Encoder/examples/TwoKnobs/TwoKnobs.pde
// A release is built from the vendor's tree.
