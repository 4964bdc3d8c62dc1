// Sample file of the Tolvexkit payload: libraries/LiquidCrystalFast/examples/CustomCharacter/CustomCharacter.pde
// A release is built from the vendor's tree.
