// Sample file of the Tolvexkit payload: libraries/Tlc5940/Tlc5940.h
// A release is built from the vendor's tree.
