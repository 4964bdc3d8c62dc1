// Sample file of the Tolvexkit payload: libraries/TimerOne/TimerOne.h
// A release is built from the vendor's tree.
