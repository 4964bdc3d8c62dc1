// Sample file of the Tolvexkit payload: libraries/Encoder/Encoder.cpp
// A release is built from the vendor's tree.
