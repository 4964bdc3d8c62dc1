// Sample file of the Tolvexkit payload: libraries/OneWire/OneWire.cpp
// A release is built from the vendor's tree.
