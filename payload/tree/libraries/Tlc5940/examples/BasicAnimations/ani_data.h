// Sample file of the Tolvexkit payload: libraries/Tlc5940/examples/BasicAnimations/ani_data.h
// A release is built from the vendor's tree.
