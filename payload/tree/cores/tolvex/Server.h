// Sample file of the Tolvexkit payload: cores/tolvex/Server.h
// A release is built from the vendor's tree.
