// Sample file of the Tolvexkit payload: libraries/Keypad/examples/loopCounter/loopCounter.pde
// A release is built from the vendor's tree.
