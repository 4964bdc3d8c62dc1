// Sample file of the Tolvexkit payload: examples/Tolvex/USB_Joystick/Buttons/Buttons.pde
// A release is built from the vendor's tree.
