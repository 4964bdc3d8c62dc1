// Sample file of the Tolvexkit payload: 0022/libraries/SPI/SPI.h
// A release is built from the vendor's tree.
