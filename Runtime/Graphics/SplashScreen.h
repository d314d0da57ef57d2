#pragma once
// The splash screen's state as the shell's first-scene load asks it. The splash screen draws with the graphics
// layer, which installs its state queries here; without it no splash screen is configured and the first scene
// loads before the first frame.

struct SplashScreenState
{
    bool (*isConfigured)() = nullptr;       // the player settings ask for a splash screen
    bool (*isClosing)() = nullptr;          // the closing phase has begun
    bool (*isFinished)() = nullptr;         // none configured, or it has played to its end
    void (*setClockPaused)(bool) = nullptr; // holds the splash clock while the scene activates
};

// Installs the splash screen's queries (an empty record removes them).
void SetSplashScreenState(const SplashScreenState& state);

bool IsSplashScreenConfigured();
bool IsSplashScreenClosing();
bool IsSplashScreenFinished();
void SetSplashScreenClockPaused(bool paused);
