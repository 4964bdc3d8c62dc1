// Sample file of the Tolvexkit payload: libraries/DmxSimple/examples/FadeUp/FadeUp.pde
// A release is built from the vendor's tree.
