// Sample file of the Tolvexkit payload: examples/Tolvex/Tutorial1/Blink/Blink.pde
// A release is built from the vendor's tree.
