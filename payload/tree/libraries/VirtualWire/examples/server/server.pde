// Sample file of the Tolvexkit payload: libraries/VirtualWire/examples/server/server.pde
// A release is built from the vendor's tree.
