// Sample file of the Tolvexkit payload: libraries/VirtualWire/VirtualWire.h
// A release is built from the vendor's tree.
