// Sample file of the Tolvexkit payload: libraries/PWMServo/examples/Knob/Knob.pde
// A release is built from the vendor's tree.
