// Sample file of the Tolvexkit payload: libraries/Tlc5940/pinouts/chip_includes.h
// A release is built from the vendor's tree.
