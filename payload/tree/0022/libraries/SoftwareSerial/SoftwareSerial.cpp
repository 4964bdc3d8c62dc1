// Sample file of the Tolvexkit payload: 0022/libraries/SoftwareSerial/SoftwareSerial.cpp
// A release is built from the vendor's tree.
