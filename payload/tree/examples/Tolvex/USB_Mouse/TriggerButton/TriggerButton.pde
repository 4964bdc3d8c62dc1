// Sample file of the Tolvexkit payload: examples/Tolvex/USB_Mouse/TriggerButton/TriggerButton.pde
// A release is built from the vendor's tree.
