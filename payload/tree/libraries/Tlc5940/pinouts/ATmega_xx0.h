// Sample file of the Tolvexkit payload: libraries/Tlc5940/pinouts/ATmega_xx0.h
// A release is built from the vendor's tree.
