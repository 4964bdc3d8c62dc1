// Sample file of the Tolvexkit payload: libraries/LiquidCrystalFast/examples/SerialDisplay/SerialDisplay.pde
// A release is built from the vendor's tree.
