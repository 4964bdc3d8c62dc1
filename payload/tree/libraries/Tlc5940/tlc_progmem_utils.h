// Sample file of the Tolvexkit payload: libraries/Tlc5940/tlc_progmem_utils.h
// A release is built from the vendor's tree.
