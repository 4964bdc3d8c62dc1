// Sample file of the Tolvexkit payload: cores/usb_rawhid/core_id.h
// A release is built from the vendor's tree.
