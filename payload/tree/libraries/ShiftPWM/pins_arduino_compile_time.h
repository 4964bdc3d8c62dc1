// Sample file of the Tolvexkit payload: libraries/ShiftPWM/pins_arduino_compile_time.h
// A release is built from the vendor's tree.
