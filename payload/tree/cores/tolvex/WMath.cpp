// Sample file of the Tolvexkit payload: cores/tolvex/WMath.cpp
// A release is built from the vendor's tree.
