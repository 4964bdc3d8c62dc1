// Sample file of the Tolvexkit payload: 0022/libraries/Servo/Servo.h
// A release is built from the vendor's tree.
