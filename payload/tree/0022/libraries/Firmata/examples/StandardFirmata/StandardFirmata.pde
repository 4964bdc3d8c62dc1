// Sample file of the Tolvexkit payload: 0022/libraries/Firmata/examples/StandardFirmata/StandardFirmata.pde
// A release is built from the vendor's tree.
