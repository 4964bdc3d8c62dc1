// Sample file of the Tolvexkit payload: libraries/PWMServo/examples/TwoServos/TwoServos.pde
// A release is built from the vendor's tree.
