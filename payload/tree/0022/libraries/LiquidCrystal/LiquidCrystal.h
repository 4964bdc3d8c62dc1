// Sample file of the Tolvexkit payload: 0022/libraries/LiquidCrystal/LiquidCrystal.h
// A release is built from the vendor's tree.
