// Sample file of the Tolvexkit payload: libraries/FlexiTimer2/FlexiTimer2.cpp
// A release is built from the vendor's tree.
