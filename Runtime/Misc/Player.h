#pragma once
// The player frame: the core's own player-loop systems and the per-frame flags that the shell and the
// modules share. InitPlayerLoopCallbacks binds the core systems to their slots at engine start-up.

#include <cstdint>

// Binds the core systems to their player-loop slots; the end of engine initialisation calls it.
void InitPlayerLoopCallbacks();
// Empties the core's slots again.
void CleanupPlayerLoopCallbacks();

// Set by the shell before each step: 1 renders and presents, 0 runs the step without either.
int32_t IsPlayerLoopRenderingEnabled();
void SetPlayerLoopRenderingEnabled(int32_t enabled);

// 1 between rendering a frame and presenting it.
int32_t IsFrameWaitingForPresent();

// Renders the frame; with present set, also presents it (frames drawn while the first scene loads).
void PlayerRenderFrame(bool present);
// The on-screen cameras of a display, then its overlay canvases and immediate-mode GUI; the part of a frame
// that screen captures render again.
void PlayerRenderDisplay(int displayIndex);
void PlayerPresentFrame();
// After the player loop's systems: a device that presents outside the loop (Metal) ends, presents and counts
// anew the frame the loop rendered.
void PlayerPresentOutsidePlayerLoop();

// Where the device presents: 1 at the end of the frame, 0 at the start of the next one.
int32_t GetPlayerPresentMode();
void SetPlayerPresentMode(int32_t mode);

int32_t GetTargetFrameRate();
// Stores the rate and tells the shell, whose frame pump installs the listener.
void SetTargetFrameRate(int32_t fps);
typedef void (*TargetFrameRateListener)(int32_t fps);
void SetTargetFrameRateListener(TargetFrameRateListener listener);
