// Sample file of the Tolvexkit payload: libraries/LiquidCrystalFast/examples/LCDKeypad/LCDKeypad.pde
// A release is built from the vendor's tree.
