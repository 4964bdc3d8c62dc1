// Sample file of the Tolvexkit payload: libraries/NewPing/examples/NewPingTimerMedian/NewPingTimerMedian.pde
// A release is built from the vendor's tree.
