// Sample file of the Tolvexkit payload: libraries/LedControl/LedControl.cpp
// A release is built from the vendor's tree.
