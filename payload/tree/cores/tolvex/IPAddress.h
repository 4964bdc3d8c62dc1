// Sample file of the Tolvexkit payload: cores/tolvex/IPAddress.h
// A release is built from the vendor's tree.
