// Sample file of the Tolvexkit payload: libraries/IRremote/examples/IRrelay/IRrelay.pde
// A release is built from the vendor's tree.
