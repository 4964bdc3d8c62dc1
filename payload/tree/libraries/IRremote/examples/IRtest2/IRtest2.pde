// Sample file of the Tolvexkit payload: libraries/IRremote/examples/IRtest2/IRtest2.pde
// A release is built from the vendor's tree.
