// Sample file of the Tolvexkit payload: libraries/Encoder/Encoder.h
// A release is built from the vendor's tree.
