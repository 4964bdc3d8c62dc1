// Sample file of the Tolvexkit payload: libraries/Encoder/examples/SpeedTest/SpeedTest.pde
// A release is built from the vendor's tree.
