// Sample file of the Tolvexkit payload: 1.0-rc1/examples/1.Basics/Blink/Blink.pde
// A release is built from the vendor's tree.
