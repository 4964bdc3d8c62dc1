// Sample file of the Tolvexkit payload: examples/Tolvex/Tutorial1/BlinkFast/BlinkFast.pde
// A release is built from the vendor's tree.
