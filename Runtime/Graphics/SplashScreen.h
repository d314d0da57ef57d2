#pragma once
// The start-up splash screen: a background and a sequence of logos from the player settings, played while the
// first scene loads. The shell's first-scene load and the player's GUI pass ask it through the queries below;
// the graphics start-up installs the splash screen's own queries (InstallSplashScreen), and without them no
// splash screen is configured and the first scene loads before the first frame.

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

#include <cstdint>

struct SplashScreenState
{
    bool (*isConfigured)() = nullptr;       // the player settings ask for a splash screen
    bool (*isClosing)() = nullptr;          // the closing phase has begun
    bool (*isFinished)() = nullptr;         // none configured, or it has played to its end
    void (*setClockPaused)(bool) = nullptr; // holds the splash clock while the scene activates
    void (*draw)() = nullptr;               // one frame of the splash screen into the current target
};

// Installs the splash screen's queries (an empty record removes them).
void SetSplashScreenState(const SplashScreenState& state);

bool IsSplashScreenConfigured();
bool IsSplashScreenClosing();
bool IsSplashScreenFinished();
void SetSplashScreenClockPaused(bool paused);
// Draws one splash frame while the splash plays (the GUI pass calls it); nothing once it has finished.
void DrawSplashScreen();

// The splash screen drawn by the graphics layer.
enum SplashScreenPhase : int32_t
{
    kSplashNotStarted = 0,
    kSplashShowingLogos = 1,
    kSplashFadingOut = 2,
    kSplashDone = 3,
};

class Object;
class Texture;

// What the splash needs of a sprite: the sprite itself, its texture, its rectangle's aspect (width / height)
// and its texture rectangle divided by the texture size.
struct SplashSpriteImage
{
    Object* sprite = nullptr;
    Texture* texture = nullptr;
    float aspect = 1.0f;
    Rectf uv{0, 0, 1, 1};
};
// Sprites are read through these, installed by the sprite class: the engine logo ("ZorvaSplash-cube.png" of
// the built-in resources), a logo sprite by instance ID, and the release of the engine logo from the built-in
// resource caches. Without them there is no engine logo, logos are timed but not drawn.
struct SplashSpriteAccess
{
    bool (*loadEngineLogo)(SplashSpriteImage& image) = nullptr;
    bool (*resolveLogo)(int32_t instanceID, SplashSpriteImage& image) = nullptr;
    void (*releaseEngineLogo)() = nullptr;
};
void SetSplashSpriteAccess(const SplashSpriteAccess& access);

// Installs the queries of the splash screen below with SetSplashScreenState.
void InstallSplashScreen();
// Back to "not started", without calling the state callbacks (start-up and tests).
void ResetSplashScreen();
// Entries receive each new state.
CallbackArray<int32_t>& GetSplashStateCallbacks();
// Seconds of the clock the splash times itself by; the elapsed real-time clock unless replaced (tests).
void SetSplashScreenClock(double (*clock)());

void SetSplashState(int32_t state);
int32_t GetSplashState();
void BeginSplashScreen();
void UpdateSplashScreen();
bool IsSplashScreenFadingOrDone();
void SetSplashScreenPaused(bool paused);
// One frame: releases the splash when it has finished, else draws it (clearing while logos show).
void RenderSplashFrame();
void ReleaseSplashScreen();
double GetSplashTotalDuration();

namespace splashscreen
{
// The background colour of the settings after the overlay for the logo style (alpha 1), not linearised.
ColorRGBAf OverlaidBackgroundColor(const ColorRGBAf& color, float opacity, int32_t logoStyle);
// sRGB to linear when the project draws in linear space.
ColorRGBAf ToActiveColorSpace(const ColorRGBAf& color);
} // namespace splashscreen
