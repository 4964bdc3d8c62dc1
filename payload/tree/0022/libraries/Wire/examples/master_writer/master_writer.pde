// Sample file of the Tolvexkit payload: 0022/libraries/Wire/examples/master_writer/master_writer.pde
// A release is built from the vendor's tree.
