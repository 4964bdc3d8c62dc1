// Sample file of the Tolvexkit payload: examples/Tolvex/Tutorial5/PWMFade/PWMFade.pde
// A release is built from the vendor's tree.
