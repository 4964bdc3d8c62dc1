// Sample file of the Tolvexkit payload: libraries/Tlc5940/examples/BasicAnimations/AnimationCreator.java
// A release is built from the vendor's tree.
