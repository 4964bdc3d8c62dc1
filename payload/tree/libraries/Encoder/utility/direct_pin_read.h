// Sample file of the Tolvexkit payload: libraries/Encoder/utility/direct_pin_read.h
// A release is built from the vendor's tree.
