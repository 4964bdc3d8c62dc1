// Sample file of the Tolvexkit payload: libraries/DogLcd/examples/Blink/Blink.pde
// A release is built from the vendor's tree.
