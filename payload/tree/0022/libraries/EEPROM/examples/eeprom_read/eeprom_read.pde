// Sample file of the Tolvexkit payload: 0022/libraries/EEPROM/examples/eeprom_read/eeprom_read.pde
// A release is built from the vendor's tree.
