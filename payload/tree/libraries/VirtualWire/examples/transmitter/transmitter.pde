// Sample file of the Tolvexkit payload: libraries/VirtualWire/examples/transmitter/transmitter.pde
// A release is built from the vendor's tree.
