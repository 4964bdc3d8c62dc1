// Sample file of the Tolvexkit payload: libraries/FlexiTimer2/examples/FlashLed/FlashLed.pde
// A release is built from the vendor's tree.
