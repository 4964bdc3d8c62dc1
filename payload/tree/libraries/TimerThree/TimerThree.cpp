// Sample file of the Tolvexkit payload: libraries/TimerThree/TimerThree.cpp
// A release is built from the vendor's tree.
