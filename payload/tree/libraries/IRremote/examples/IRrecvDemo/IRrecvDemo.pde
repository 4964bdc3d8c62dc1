// Sample file of the Tolvexkit payload: libraries/IRremote/examples/IRrecvDemo/IRrecvDemo.pde
// A release is built from the vendor's tree.
