// Sample file of the Tolvexkit payload: 0022/libraries/Wire/utility/twi.h
// A release is built from the vendor's tree.
