// Sample file of the Tolvexkit payload: 0022/libraries/Servo/examples/Sweep/Sweep.pde
// A release is built from the vendor's tree.
