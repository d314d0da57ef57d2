#pragma once
// Stand-ins for the system log and the debugger query: NSLog writes one line to syslog (and nothing to the
// console), from any thread; the debugger question is answered from the tracer of this process in
// /proc/self/status.

#include <cstdarg>

namespace ios
{
void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void NSLogv(const char* format, va_list arguments);
// Tests: every line NSLog writes is also handed, formatted, to the observer (null stops it). Any thread.
typedef void (*SystemLogObserver)(const char* line);
void SetSystemLogObserver(SystemLogObserver observer);

// Whether a debugger traces this process; false when the status cannot be read (*readable then false).
bool IsDebuggerAttached(bool* readable = nullptr);
// The tracer's process id in a status text ("TracerPid:\t123"); -1 when the text has none.
int ParseTracerPid(const char* status);
} // namespace ios
