// Sample file of the Tolvexkit payload: cores/usb_serial/usb.c
// A release is built from the vendor's tree.
