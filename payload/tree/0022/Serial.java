// Sample file of the Tolvexkit payload: 0022/Serial.java
// A release is built from the vendor's tree.
