// Sample file of the Tolvexkit payload: cores/usb_midi/usb_api.h
// A release is built from the vendor's tree.
