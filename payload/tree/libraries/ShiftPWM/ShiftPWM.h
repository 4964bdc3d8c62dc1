// Sample file of the Tolvexkit payload: libraries/ShiftPWM/ShiftPWM.h
// A release is built from the vendor's tree.
