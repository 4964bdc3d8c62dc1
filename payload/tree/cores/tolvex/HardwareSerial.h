// Sample file of the Tolvexkit payload: cores/tolvex/HardwareSerial.h
// A release is built from the vendor's tree.
