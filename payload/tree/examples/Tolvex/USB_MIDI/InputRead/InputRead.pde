// Sample file of the Tolvexkit payload: examples/Tolvex/USB_MIDI/InputRead/InputRead.pde
// A release is built from the vendor's tree.
