// Sample file of the Tolvexkit payload: cores/tolvex/HardwareSerial.cpp
// A release is built from the vendor's tree.
