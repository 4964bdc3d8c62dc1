// Sample file of the Tolvexkit payload: libraries/LiquidCrystalFast/examples/Scroll/Scroll.pde
// A release is built from the vendor's tree.
