// Sample file of the Tolvexkit payload: libraries/ShiftPWM/CShiftPWM.cpp
// A release is built from the vendor's tree.
