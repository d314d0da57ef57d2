#pragma once
// Two optional pauses of the engine start-up that give a developer time to attach a debugger: one for a
// native debugger at the very start, one for the script runtime's debugger once graphics are up. Each shows
// the shell's blocking alert at most once per process, and only when asked for.

// Boot option "wait-for-native-debugger".
void WaitForNativeDebugger();
// Environment variable "ZORVA_GIVE_CHANCE_TO_ATTACH_DEBUGGER" (any value), else boot option
// "wait-for-managed-debugger".
void WaitForManagedDebugger();
// Tests: both pauses may show again.
void ResetDebuggerWaits();
