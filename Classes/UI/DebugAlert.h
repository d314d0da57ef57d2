#pragma once
// The shell's blocking debug alert: "Debug" with the message and one button, "Ok". The calling thread keeps
// the run loop turning in steps of 0.1 seconds, calling the pump (when given) each step, until the button is
// tapped.

void ZorvaShowDebugAlert(const char* message, void (*pump)());
