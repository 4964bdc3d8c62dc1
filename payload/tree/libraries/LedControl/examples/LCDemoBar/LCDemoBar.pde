// Sample file of the Tolvexkit payload: libraries/LedControl/examples/LCDemoBar/LCDemoBar.pde
// A release is built from the vendor's tree.
