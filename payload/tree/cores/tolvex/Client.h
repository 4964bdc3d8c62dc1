// Sample file of the Tolvexkit payload: cores/tolvex/Client.h
// A release is built from the vendor's tree.
