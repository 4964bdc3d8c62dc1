// Sample file of the Tolvexkit payload: libraries/MsTimer2/examples/FlashTwoLeds/FlashTwoLeds.pde
// A release is built from the vendor's tree.
