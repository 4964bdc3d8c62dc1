// Sample file of the Tolvexkit payload: libraries/DmxSimple/examples/SerialToDmx/SerialToDmx.pde
// A release is built from the vendor's tree.
