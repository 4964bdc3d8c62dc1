// Sample file of the Tolvexkit payload: cores/usb_midi/usb_api.cpp
// A release is built from the vendor's tree.
