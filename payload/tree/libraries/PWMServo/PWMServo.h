// Sample file of the Tolvexkit payload: libraries/PWMServo/PWMServo.h
// A release is built from the vendor's tree.
