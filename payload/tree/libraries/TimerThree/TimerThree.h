// Sample file of the Tolvexkit payload: libraries/TimerThree/TimerThree.h
// A release is built from the vendor's tree.
