// Sample file of the Tolvexkit payload: libraries/Tlc5940/pinouts/Tolvex_xx6.h
// A release is built from the vendor's tree.
