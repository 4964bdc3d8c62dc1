// Sample file of the Tolvexkit payload: libraries/SoftPWM/SoftPWM.cpp
// A release is built from the vendor's tree.
