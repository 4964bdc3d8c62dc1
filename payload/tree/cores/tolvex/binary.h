// Sample file of the Tolvexkit payload: cores/tolvex/binary.h
// A release is built from the vendor's tree.
