// Sample file of the Tolvexkit payload: examples/Tolvex/USB_Mouse/Buttons/Buttons.pde
// A release is built from the vendor's tree.
