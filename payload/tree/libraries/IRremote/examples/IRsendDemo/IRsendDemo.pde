// Sample file of the Tolvexkit payload: libraries/IRremote/examples/IRsendDemo/IRsendDemo.pde
// A release is built from the vendor's tree.
