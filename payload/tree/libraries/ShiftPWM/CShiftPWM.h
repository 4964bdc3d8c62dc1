// Sample file of the Tolvexkit payload: libraries/ShiftPWM/CShiftPWM.h
// A release is built from the vendor's tree.
