// Sample file of the Tolvexkit payload: 0022/libraries/LiquidCrystal/examples/HelloWorld/HelloWorld.pde
// A release is built from the vendor's tree.
