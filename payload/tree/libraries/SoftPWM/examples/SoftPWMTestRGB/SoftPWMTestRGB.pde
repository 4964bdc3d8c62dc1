// Sample file of the Tolvexkit payload: libraries/SoftPWM/examples/SoftPWMTestRGB/SoftPWMTestRGB.pde
// A release is built from the vendor's tree.
