// Sample file of the Tolvexkit payload: libraries/SoftPWM/SoftPWM_timer.h
// A release is built from the vendor's tree.
