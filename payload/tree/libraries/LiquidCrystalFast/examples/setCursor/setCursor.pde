// Sample file of the Tolvexkit payload: libraries/LiquidCrystalFast/examples/setCursor/setCursor.pde
// A release is built from the vendor's tree.
