// Sample file of the Tolvexkit payload: libraries/IRremote/examples/IRtest/IRtest.pde
// A release is built from the vendor's tree.
