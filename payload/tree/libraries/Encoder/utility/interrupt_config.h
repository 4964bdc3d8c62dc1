// Sample file of the Tolvexkit payload: libraries/Encoder/utility/interrupt_config.h
// A release is built from the vendor's tree.
