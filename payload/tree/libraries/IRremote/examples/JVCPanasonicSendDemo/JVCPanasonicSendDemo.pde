// Sample file of the Tolvexkit payload: libraries/IRremote/examples/JVCPanasonicSendDemo/JVCPanasonicSendDemo.pde
// A release is built from the vendor's tree.
