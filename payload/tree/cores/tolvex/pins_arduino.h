// Sample file of the Tolvexkit payload: cores/tolvex/pins_arduino.h
// A release is built from the vendor's tree.
