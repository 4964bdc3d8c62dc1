// Sample file of the Tolvexkit payload: libraries/ShiftPWM/examples/ShiftPWM_Example2/ShiftPWM_Example2.pde
// A release is built from the vendor's tree.
