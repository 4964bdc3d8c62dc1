// Sample file of the Tolvexkit payload: libraries/LedControl/examples/LCDemoCascadedDevices/LCDemoCascadedDevices.pde
// A release is built from the vendor's tree.
