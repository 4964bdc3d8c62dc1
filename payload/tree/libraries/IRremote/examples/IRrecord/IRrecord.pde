// Sample file of the Tolvexkit payload: libraries/IRremote/examples/IRrecord/IRrecord.pde
// A release is built from the vendor's tree.
