// Sample file of the Tolvexkit payload: libraries/SoftPWM/examples/SoftPWMTestFade/SoftPWMTestFade.pde
// A release is built from the vendor's tree.
