// Sample file of the Tolvexkit payload: libraries/LiquidCrystalFast/examples/SerialDisplayWithBacklightAndContrast/SerialDisplayWithBacklightAndContrast.pde
// A release is built from the vendor's tree.
