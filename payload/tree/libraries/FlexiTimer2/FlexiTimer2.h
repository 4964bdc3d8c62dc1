// Sample file of the Tolvexkit payload: libraries/FlexiTimer2/FlexiTimer2.h
// A release is built from the vendor's tree.
