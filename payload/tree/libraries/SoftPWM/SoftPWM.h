// Sample file of the Tolvexkit payload: libraries/SoftPWM/SoftPWM.h
// A release is built from the vendor's tree.
