// Sample file of the Tolvexkit payload: libraries/ShiftPWM/examples/ShiftPWM_HSV_Example/ShiftPWM_HSV_Example.pde
// A release is built from the vendor's tree.
