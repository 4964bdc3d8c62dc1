// Sample file of the Tolvexkit payload: libraries/LedControl/examples/LCDemoMatrix/LCDemoMatrix.pde
// A release is built from the vendor's tree.
