// Sample file of the Tolvexkit payload: libraries/ShiftPWM/examples/ShiftPWM_RGB_Example/ShiftPWM_RGB_Example.pde
// A release is built from the vendor's tree.
