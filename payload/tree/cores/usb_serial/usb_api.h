// Sample file of the Tolvexkit payload: cores/usb_serial/usb_api.h
// A release is built from the vendor's tree.
