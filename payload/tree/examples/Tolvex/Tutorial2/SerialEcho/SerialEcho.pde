// Sample file of the Tolvexkit payload: examples/Tolvex/Tutorial2/SerialEcho/SerialEcho.pde
// A release is built from the vendor's tree.
