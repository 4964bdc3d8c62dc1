// Sample file of the Tolvexkit payload: libraries/LiquidCrystalFast/examples/Blink/Blink.pde
// A release is built from the vendor's tree.
