// Sample file of the Tolvexkit payload: cores/tolvex/Udp.h
// A release is built from the vendor's tree.
