// Sample file of the Tolvexkit payload: libraries/NewPing/examples/NewPing15Sensors/NewPing15Sensors.pde
// A release is built from the vendor's tree.
