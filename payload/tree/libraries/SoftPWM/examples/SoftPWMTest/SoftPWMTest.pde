// Sample file of the Tolvexkit payload: libraries/SoftPWM/examples/SoftPWMTest/SoftPWMTest.pde
// A release is built from the vendor's tree.
