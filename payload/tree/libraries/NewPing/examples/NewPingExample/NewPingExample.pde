// Sample file of the Tolvexkit payload: libraries/NewPing/examples/NewPingExample/NewPingExample.pde
// A release is built from the vendor's tree.
