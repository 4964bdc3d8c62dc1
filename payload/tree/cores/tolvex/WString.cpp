// Sample file of the Tolvexkit payload: cores/tolvex/WString.cpp
// A release is built from the vendor's tree.
