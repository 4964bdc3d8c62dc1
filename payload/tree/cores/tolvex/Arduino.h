// Sample file of the Tolvexkit payload: cores/tolvex/Arduino.h
// A release is built from the vendor's tree.
