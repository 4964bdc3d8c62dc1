// Sample file of the Tolvexkit payload: 1.0-rc2/libraries/Bounce/examples/bounce/bounce.pde
// A release is built from the vendor's tree.
