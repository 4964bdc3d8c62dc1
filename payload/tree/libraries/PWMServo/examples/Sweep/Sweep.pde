// Sample file of the Tolvexkit payload: libraries/PWMServo/examples/Sweep/Sweep.pde
// A release is built from the vendor's tree.
