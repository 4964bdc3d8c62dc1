// Sample file of the Tolvexkit payload: 0022/libraries/LiquidCrystal/LiquidCrystal.cpp
// A release is built from the vendor's tree.
