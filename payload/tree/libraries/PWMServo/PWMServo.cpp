// Sample file of the Tolvexkit payload: libraries/PWMServo/PWMServo.cpp
// A release is built from the vendor's tree.
