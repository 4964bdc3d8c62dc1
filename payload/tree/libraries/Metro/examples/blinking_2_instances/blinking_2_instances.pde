// Sample file of the Tolvexkit payload: libraries/Metro/examples/blinking_2_instances/blinking_2_instances.pde
// A release is built from the vendor's tree.
