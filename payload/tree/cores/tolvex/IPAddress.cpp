// Sample file of the Tolvexkit payload: cores/tolvex/IPAddress.cpp
// A release is built from the vendor's tree.
