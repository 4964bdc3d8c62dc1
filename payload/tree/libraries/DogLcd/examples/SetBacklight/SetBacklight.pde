// Sample file of the Tolvexkit payload: libraries/DogLcd/examples/SetBacklight/SetBacklight.pde
// A release is built from the vendor's tree.
