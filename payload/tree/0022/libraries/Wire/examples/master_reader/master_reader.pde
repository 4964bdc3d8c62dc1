// Sample file of the Tolvexkit payload: 0022/libraries/Wire/examples/master_reader/master_reader.pde
// A release is built from the vendor's tree.
