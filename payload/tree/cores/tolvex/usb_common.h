// Sample file of the Tolvexkit payload: cores/tolvex/usb_common.h
// A release is built from the vendor's tree.
