// Sample file of the Tolvexkit payload: 0022/libraries/Ethernet/Ethernet.h
// A release is built from the vendor's tree.
