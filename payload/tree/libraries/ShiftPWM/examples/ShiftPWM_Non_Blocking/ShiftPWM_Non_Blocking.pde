// Sample file of the Tolvexkit payload: libraries/ShiftPWM/examples/ShiftPWM_Non_Blocking/ShiftPWM_Non_Blocking.pde
// A release is built from the vendor's tree.
