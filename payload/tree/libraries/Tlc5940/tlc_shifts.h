// Sample file of the Tolvexkit payload: libraries/Tlc5940/tlc_shifts.h
// A release is built from the vendor's tree.
