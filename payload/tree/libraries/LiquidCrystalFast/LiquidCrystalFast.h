// Sample file of the Tolvexkit payload: libraries/LiquidCrystalFast/LiquidCrystalFast.h
// A release is built from the vendor's tree.
