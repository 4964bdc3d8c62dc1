// Sample file of the Tolvexkit payload: libraries/LedDisplay/examples/ScrollingText/ScrollingText.pde
// A release is built from the vendor's tree.
