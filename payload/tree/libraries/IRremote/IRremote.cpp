// Sample file of the Tolvexkit payload: libraries/IRremote/IRremote.cpp
// A release is built from the vendor's tree.
