// Sample file of the Tolvexkit payload: cores/usb_disk/usb_api.cpp
// A release is built from the vendor's tree.
