// Sample file of the Tolvexkit payload: examples/Tolvex/Tutorial3/Pushbutton/Pushbutton.pde
// A release is built from the vendor's tree.
