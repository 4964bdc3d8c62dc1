// Sample file of the Tolvexkit payload: 1.0-rc1/Serial.java
// A release is built from the vendor's tree.
