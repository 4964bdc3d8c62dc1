// Sample file of the Tolvexkit payload: cores/usb_serial_hid/usb_api.h
// A release is built from the vendor's tree.
