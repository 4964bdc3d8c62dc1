// Sample file of the Tolvexkit payload: libraries/LedDisplay/LedDisplay.h
// A release is built from the vendor's tree.
