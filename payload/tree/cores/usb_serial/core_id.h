// Sample file of the Tolvexkit payload: cores/usb_serial/core_id.h
// A release is built from the vendor's tree.
