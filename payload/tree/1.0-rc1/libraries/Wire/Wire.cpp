// Sample file of the Tolvexkit payload: 1.0-rc1/libraries/Wire/Wire.cpp
// A release is built from the vendor's tree.
