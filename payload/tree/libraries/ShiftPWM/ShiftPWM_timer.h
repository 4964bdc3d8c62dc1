// Sample file of the Tolvexkit payload: libraries/ShiftPWM/ShiftPWM_timer.h
// A release is built from the vendor's tree.
