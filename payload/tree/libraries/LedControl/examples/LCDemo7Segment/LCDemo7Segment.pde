// Sample file of the Tolvexkit payload: libraries/LedControl/examples/LCDemo7Segment/LCDemo7Segment.pde
// A release is built from the vendor's tree.
