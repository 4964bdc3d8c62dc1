// Sample file of the Tolvexkit payload: libraries/VirtualWire/VirtualWire.cpp
// A release is built from the vendor's tree.
