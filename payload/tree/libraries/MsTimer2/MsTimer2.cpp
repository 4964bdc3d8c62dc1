// Sample file of the Tolvexkit payload: libraries/MsTimer2/MsTimer2.cpp
// A release is built from the vendor's tree.
