// Sample file of the Tolvexkit payload: libraries/LedDisplay/examples/LedDisplayDemo/LedDisplayDemo.pde
// A release is built from the vendor's tree.
