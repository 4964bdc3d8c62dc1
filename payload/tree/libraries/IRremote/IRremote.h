// Sample file of the Tolvexkit payload: libraries/IRremote/IRremote.h
// A release is built from the vendor's tree.
