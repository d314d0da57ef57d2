/*
 * Declares the screen and cursor queries as static members without any data of their own, plus the
 * enums and the Resolution struct that they exchange with the engine.
 */
#pragma once
// ZorvaEngine.Screen: the screen's size, density, orientation, safe area and resolution, and the requests
// scripts make of it; ZorvaEngine.Resolution, one screen mode; ZorvaEngine.Cursor, the cursor lock state.

#include "ScriptAPI/Core/Rect.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
// The numbers are passed to the engine as they are, so they are part of the contract with it and
// cannot be renumbered on this side alone.
enum class FullScreenMode : int32_t
{
    ExclusiveFullScreen = 0,
    FullScreenWindow = 1,
    MaximizedWindow = 2,
    Windowed = 3,
};

// Engine values are cast straight to this type, so the numbering has to match the engine's.
enum class ScreenOrientation : int32_t
{
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

// Overlays the engine's own resolution struct, and is also the element type of the get_resolutions
// array. Adding, removing or reordering members breaks that match.
struct Resolution
{
    TARVIK_STRUCT(Resolution)

    int32_t m_Width;
    int32_t m_Height;
    int32_t m_RefreshRate;

    int32_t get_width() const { return m_Width; }
    int32_t get_height() const { return m_Height; }
    Tarvik::String* ToString() const;
};

class Screen final : public Tarvik::Object
{
    TARVIK_CLASS(Screen, Tarvik::Object)

public:
    static int32_t get_width();
    static int32_t get_height();
    static float get_dpi();
    // Property form of GetScreenOrientation; both names are registered for scripts.
    static ScreenOrientation get_orientation() { return GetScreenOrientation(); }
    static ScreenOrientation GetScreenOrientation();
    // -1: the screen never dims.
    static void set_sleepTimeout(int32_t value);
    static Resolution get_currentResolution();
    static bool get_fullScreen();
    static Rect get_safeArea();
    static void SetResolution(int32_t width, int32_t height, FullScreenMode fullscreenMode, int32_t refreshRate);
    // The bool forms choose between a full-screen window and a plain window.
    static void SetResolution(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate);
    static void SetResolution(int32_t width, int32_t height, bool fullscreen);
    static Tarvik::Array<Resolution>* get_resolutions();
};

class Cursor final : public Tarvik::Object
{
    TARVIK_CLASS(Cursor, Tarvik::Object)

public:
    static int32_t get_lockState();
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::FullScreenMode)
TARVIK_DECLARE_ENUM(ZorvaEngine::ScreenOrientation)
