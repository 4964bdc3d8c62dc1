// Sample file of the Tolvexkit payload: cores/tolvex/WConstants.h
// A release is built from the vendor's tree.
