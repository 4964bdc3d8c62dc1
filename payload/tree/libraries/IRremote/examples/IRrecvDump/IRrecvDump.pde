// Sample file of the Tolvexkit payload: libraries/IRremote/examples/IRrecvDump/IRrecvDump.pde
// A release is built from the vendor's tree.
