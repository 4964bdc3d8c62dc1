// Sample file of the Tolvexkit payload: libraries/TimerOne/examples/Interrupt/Interrupt.pde
// A release is built from the vendor's tree.
