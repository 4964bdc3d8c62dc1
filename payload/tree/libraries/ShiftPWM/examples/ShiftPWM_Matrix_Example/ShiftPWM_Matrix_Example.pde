// Sample file of the Tolvexkit payload: libraries/ShiftPWM/examples/ShiftPWM_Matrix_Example/ShiftPWM_Matrix_Example.pde
// A release is built from the vendor's tree.
