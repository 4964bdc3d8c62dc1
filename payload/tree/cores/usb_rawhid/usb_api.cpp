// Sample file of the Tolvexkit payload: cores/usb_rawhid/usb_api.cpp
// A release is built from the vendor's tree.
