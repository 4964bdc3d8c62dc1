// Sample file of the Tolvexkit payload: cores/usb_rawhid/usb_api.h
// A release is built from the vendor's tree.
