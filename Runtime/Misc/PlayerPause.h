#pragma once
// The player's pause state and focus, set by the shell on activation changes, and the low-memory warning.
// Main thread only.

#include <cstdint>

enum PlayerPauseState : int32_t
{
    kPlayerRunning = 0,
    kPlayerPartlyPaused = 1, // never replaces a full pause
    kPlayerPaused = 2,
};

// With notify, a change to running or paused reaches the application-pause callbacks.
void SetPlayerPause(int32_t state, bool notify);
int32_t GetPlayerPause();
// Stores the state alone (quitting pauses the player without telling anyone).
void SetPlayerPauseState(int32_t state);

void SetPlayerFocus(bool focused, bool force);
bool IsPlayerFocused();

void PlayerLowMemory();
