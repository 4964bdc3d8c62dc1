// Sample file of the Tolvexkit payload: libraries/FlexiTimer2/examples/FlashLedFast/FlashLedFast.pde
// A release is built from the vendor's tree.
