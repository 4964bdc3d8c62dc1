// Sample file of the Tolvexkit payload: libraries/NewPing/examples/NewPingEventTimer/NewPingEventTimer.pde
// A release is built from the vendor's tree.
