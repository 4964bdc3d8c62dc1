// Sample file of the Tolvexkit payload: libraries/VirtualWire/examples/receiver/receiver.pde
// A release is built from the vendor's tree.
