// Sample file of the Tolvexkit payload: libraries/LiquidCrystalFast/examples/HelloWorld/HelloWorld.pde
// A release is built from the vendor's tree.
