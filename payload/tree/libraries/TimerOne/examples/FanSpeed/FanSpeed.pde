// Sample file of the Tolvexkit payload: libraries/TimerOne/examples/FanSpeed/FanSpeed.pde
// A release is built from the vendor's tree.
