#pragma once
// Device facts the engine core reads before anything else runs.

// The machine's physical memory in MB, read once from the system (0 when it reports none). An override,
// for tests and for trying smaller devices, takes precedence while it is set; an override of 0 stands for a
// system that reports none.
int GetPhysicalMemoryMB();
void SetPhysicalMemoryMBOverride(int megabytes);
void ClearPhysicalMemoryMBOverride();
