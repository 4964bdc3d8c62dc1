// Sample file of the Tolvexkit payload: examples/Tolvex/Tutorial3/PushbuttonPullup/PushbuttonPullup.pde
// A release is built from the vendor's tree.
