// Sample file of the Tolvexkit payload: libraries/LiquidCrystalFast/LiquidCrystalFast.cpp
// A release is built from the vendor's tree.
