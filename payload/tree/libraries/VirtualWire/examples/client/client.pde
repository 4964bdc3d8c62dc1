// Sample file of the Tolvexkit payload: libraries/VirtualWire/examples/client/client.pde
// A release is built from the vendor's tree.
