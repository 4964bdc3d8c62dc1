// Sample file of the Tolvexkit payload: libraries/LedControl/LedControl.h
// A release is built from the vendor's tree.
