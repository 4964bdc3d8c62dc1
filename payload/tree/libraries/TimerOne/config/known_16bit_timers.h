// Sample file of the Tolvexkit payload: libraries/TimerOne/config/known_16bit_timers.h
// A release is built from the vendor's tree.
