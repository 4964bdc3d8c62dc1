// Sample file of the Tolvexkit payload: examples/Tolvex/USB_Keyboard/LayoutTest/LayoutTest.pde
// A release is built from the vendor's tree.
