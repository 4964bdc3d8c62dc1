// Sample file of the Tolvexkit payload: libraries/TimerOne/TimerOne.cpp
// A release is built from the vendor's tree.
