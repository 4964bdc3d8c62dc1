// Sample file of the Tolvexkit payload: cores/tolvex/WString.h
// A release is built from the vendor's tree.
