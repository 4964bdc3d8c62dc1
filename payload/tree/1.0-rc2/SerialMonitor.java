// Sample file of the Tolvexkit payload: 1.0-rc2/SerialMonitor.java
// A release is built from the vendor's tree.
