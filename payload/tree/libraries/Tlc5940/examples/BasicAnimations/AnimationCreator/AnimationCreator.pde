// Sample file of the Tolvexkit payload: libraries/Tlc5940/examples/BasicAnimations/AnimationCreator/AnimationCreator.pde
// A release is built from the vendor's tree.
