// Sample file of the Tolvexkit payload: libraries/ShiftPWM/examples/ShiftPWM_Example1/ShiftPWM_Example1.pde
// A release is built from the vendor's tree.
