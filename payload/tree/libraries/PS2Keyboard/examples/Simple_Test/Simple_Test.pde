// Sample file of the Tolvexkit payload: libraries/PS2Keyboard/examples/Simple_Test/Simple_Test.pde
// A release is built from the vendor's tree.
