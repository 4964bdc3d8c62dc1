// Sample file of the Tolvexkit payload: examples/Tolvex/USB_Joystick/Basic/Basic.pde
// A release is built from the vendor's tree.
