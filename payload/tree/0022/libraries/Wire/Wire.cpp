// Sample file of the Tolvexkit payload: 0022/libraries/Wire/Wire.cpp
// A release is built from the vendor's tree.
