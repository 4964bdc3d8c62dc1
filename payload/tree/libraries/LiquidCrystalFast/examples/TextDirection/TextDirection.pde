// Sample file of the Tolvexkit payload: libraries/LiquidCrystalFast/examples/TextDirection/TextDirection.pde
// A release is built from the vendor's tree.
