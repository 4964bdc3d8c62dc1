// Sample file of the Tolvexkit payload: libraries/LiquidCrystalFast/examples/Autoscroll/Autoscroll.pde
// A release is built from the vendor's tree.
