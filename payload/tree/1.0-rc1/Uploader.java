// Sample file of the Tolvexkit payload: 1.0-rc1/Uploader.java
// A release is built from the vendor's tree.
