// Sample file of the Tolvexkit payload: libraries/TimerOne/examples/ISRBlink/ISRBlink.pde
// A release is built from the vendor's tree.
