// Sample file of the Tolvexkit payload: examples/Tolvex/USB_MIDI/Notes/Notes.pde
// A release is built from the vendor's tree.
