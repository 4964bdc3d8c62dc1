// Sample file of the Tolvexkit payload: libraries/LedDisplay/LedDisplay.cpp
// A release is built from the vendor's tree.
