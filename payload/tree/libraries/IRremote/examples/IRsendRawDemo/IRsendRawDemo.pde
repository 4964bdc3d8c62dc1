// Sample file of the Tolvexkit payload: libraries/IRremote/examples/IRsendRawDemo/IRsendRawDemo.pde
// A release is built from the vendor's tree.
