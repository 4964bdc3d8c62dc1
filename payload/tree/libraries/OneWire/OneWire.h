// Sample file of the Tolvexkit payload: libraries/OneWire/OneWire.h
// A release is built from the vendor's tree.
