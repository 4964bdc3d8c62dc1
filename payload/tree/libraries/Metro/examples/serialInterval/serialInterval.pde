// Sample file of the Tolvexkit payload: libraries/Metro/examples/serialInterval/serialInterval.pde
// A release is built from the vendor's tree.
