// Sample file of the Tolvexkit payload: 1.0-rc1/Compiler.java
// A release is built from the vendor's tree.
