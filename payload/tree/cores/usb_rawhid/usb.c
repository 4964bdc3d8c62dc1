// Sample file of the Tolvexkit payload: cores/usb_rawhid/usb.c
// A release is built from the vendor's tree.
