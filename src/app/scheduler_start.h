#pragma once

class ScanScheduler;

// Starts the scan; when the system gives no thread for it, says so in the log
// and in a message instead of ending the program.
void startScheduler(ScanScheduler& scheduler);
