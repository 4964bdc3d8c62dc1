// Sample file of the Tolvexkit payload: cores/usb_serial_hid/usb_serial_hid.h
// A release is built from the vendor's tree.
