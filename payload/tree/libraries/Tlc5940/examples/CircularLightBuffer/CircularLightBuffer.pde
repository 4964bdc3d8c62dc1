// Sample file of the Tolvexkit payload: libraries/Tlc5940/examples/CircularLightBuffer/CircularLightBuffer.pde
// A release is built from the vendor's tree.
