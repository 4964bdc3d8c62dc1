// Sample file of the Tolvexkit payload: examples/Tolvex/Tutorial5/ServoSweep/ServoSweep.pde
// A release is built from the vendor's tree.
