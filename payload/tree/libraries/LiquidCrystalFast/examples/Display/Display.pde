// Sample file of the Tolvexkit payload: libraries/LiquidCrystalFast/examples/Display/Display.pde
// A release is built from the vendor's tree.
