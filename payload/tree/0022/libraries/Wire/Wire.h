// Sample file of the Tolvexkit payload: 0022/libraries/Wire/Wire.h
// A release is built from the vendor's tree.
