// Sample file of the Tolvexkit payload: libraries/LedControl/examples/LCDemoDigits/LCDemoDigits.pde
// A release is built from the vendor's tree.
