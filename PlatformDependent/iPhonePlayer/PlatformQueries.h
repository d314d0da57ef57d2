#pragma once
// Small questions the engine asks the platform through plain functions.

// Whether the screen may dim and lock while idle: the inverse of the application's idle-timer switch.
bool IsScreenSleepAllowed();
void SetScreenSleepAllowed(bool allowed);
