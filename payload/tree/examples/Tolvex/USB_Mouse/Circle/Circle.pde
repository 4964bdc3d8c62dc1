// Sample file of the Tolvexkit payload: examples/Tolvex/USB_Mouse/Circle/Circle.pde
// A release is built from the vendor's tree.
