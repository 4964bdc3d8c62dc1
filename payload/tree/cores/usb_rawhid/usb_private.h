// Sample file of the Tolvexkit payload: cores/usb_rawhid/usb_private.h
// A release is built from the vendor's tree.
