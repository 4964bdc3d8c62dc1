// Sample file of the Tolvexkit payload: libraries/TimerThree/examples/Blink/Blink.pde
// A release is built from the vendor's tree.
