// Sample file of the Tolvexkit payload: examples/Tolvex/USB_Keyboard/Simple/Simple.pde
// A release is built from the vendor's tree.
