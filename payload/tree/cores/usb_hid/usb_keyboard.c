// Sample file of the Tolvexkit payload: cores/usb_hid/usb_keyboard.c
// A release is built from the vendor's tree.
