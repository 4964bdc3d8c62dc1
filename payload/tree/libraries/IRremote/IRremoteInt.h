// Sample file of the Tolvexkit payload: libraries/IRremote/IRremoteInt.h
// A release is built from the vendor's tree.
