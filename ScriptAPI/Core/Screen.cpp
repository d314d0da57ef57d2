/*
 * Implements the script-facing screen, resolution and cursor calls as thin wrappers over engine
 * internal calls bound by signature text. Scalars pass straight through, enums travel as int32_t,
 * and structs are filled by the engine through a reinterpreted pointer, which relies on the size
 * checks below. The bool forms of SetResolution reduce to the FullScreenMode form, so a single
 * call reaches the engine. No screen state is cached here, so each getter asks the engine again.
 */
#include "ScriptAPI/Core/Screen.h"

#include "Runtime/Export/Graphics/ScreenBindings.h"
#include "ScriptAPI/Core/FormatText.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

// get_currentResolution and get_safeArea let the engine write into script structs through
// reinterpreted pointers. A larger engine struct would overrun the local result, so a mismatch
// stops the build. Member order is not checked.
static_assert(sizeof(ZorvaEngine::Resolution) == sizeof(ScreenManager::Resolution));
static_assert(sizeof(ZorvaEngine::Rect) == sizeof(Rectf));

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<Screen_get_width_Function> s_ScreenGetWidth("ZorvaEngine.Screen::get_width()");
Tarvik::InternalCall<Screen_get_height_Function> s_ScreenGetHeight("ZorvaEngine.Screen::get_height()");
Tarvik::InternalCall<Screen_get_dpi_Function> s_GetDpi("ZorvaEngine.Screen::get_dpi()");
Tarvik::InternalCall<Screen_GetScreenOrientation_Function>
    s_GetScreenOrientation("ZorvaEngine.Screen::GetScreenOrientation()");
Tarvik::InternalCall<Screen_set_sleepTimeout_Function>
    s_SetSleepTimeout("ZorvaEngine.Screen::set_sleepTimeout(System.Int32)");
Tarvik::InternalCall<Screen_get_currentResolution_Injected_Function>
    s_GetCurrentResolution("ZorvaEngine.Screen::get_currentResolution_Injected(ZorvaEngine.Resolution&)");
Tarvik::InternalCall<Screen_get_fullScreen_Function> s_GetFullScreen("ZorvaEngine.Screen::get_fullScreen()");
Tarvik::InternalCall<Screen_get_safeArea_Injected_Function>
    s_GetSafeArea("ZorvaEngine.Screen::get_safeArea_Injected(ZorvaEngine.Rect&)");
Tarvik::InternalCall<Screen_SetResolution_Function> s_SetResolution(
    "ZorvaEngine.Screen::SetResolution(System.Int32,System.Int32,ZorvaEngine.FullScreenMode,System.Int32)");
Tarvik::InternalCall<Screen_get_resolutions_Function> s_GetResolutions("ZorvaEngine.Screen::get_resolutions()");
Tarvik::InternalCall<Cursor_get_lockState_Function> s_GetLockState("ZorvaEngine.Cursor::get_lockState()");
} // namespace

Tarvik::String* Resolution::ToString() const
{
    // The placeholders are filled by position: 1920, 1080 and 60 give "1920 x 1080 @ 60Hz".
    return FormatValues("{0} x {1} @ {2}Hz", m_Width, m_Height, m_RefreshRate);
}

int32_t Screen::get_width()
{
    return s_ScreenGetWidth();
}

int32_t Screen::get_height()
{
    return s_ScreenGetHeight();
}

float Screen::get_dpi()
{
    return s_GetDpi();
}

ScreenOrientation Screen::GetScreenOrientation()
{
    // The engine's number is cast without a check, so a value outside the enum would reach the
    // caller as it is.
    return static_cast<ScreenOrientation>(s_GetScreenOrientation());
}

void Screen::set_sleepTimeout(int32_t value)
{
    s_SetSleepTimeout(value);
}

Resolution Screen::get_currentResolution()
{
    // Zeroed first, so members the engine does not write read as 0 instead of leftover stack
    // contents.
    Resolution result{};
    s_GetCurrentResolution(reinterpret_cast<ScreenManager::Resolution*>(&result));
    return result;
}

bool Screen::get_fullScreen()
{
    return s_GetFullScreen();
}

Rect Screen::get_safeArea()
{
    Rect result{};
    s_GetSafeArea(reinterpret_cast<Rectf*>(&result));
    return result;
}

void Screen::SetResolution(int32_t width, int32_t height, FullScreenMode fullscreenMode, int32_t refreshRate)
{
    s_SetResolution(width, height, static_cast<int32_t>(fullscreenMode), refreshRate);
}

// True selects FullScreenWindow, not ExclusiveFullScreen; exclusive mode has to be asked for
// through the enum overload. SetResolution(1280, 720, true, 60) becomes (1280, 720,
// FullScreenWindow, 60).
void Screen::SetResolution(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate)
{
    // The conditional has type FullScreenMode, and a scoped enum does not convert to bool, so this
    // picks the enum overload and does not call itself.
    SetResolution(width, height, fullscreen ? FullScreenMode::FullScreenWindow : FullScreenMode::Windowed, refreshRate);
}

void Screen::SetResolution(int32_t width, int32_t height, bool fullscreen)
{
    // Forwards a refresh rate of 0 to the four-argument bool overload.
    SetResolution(width, height, fullscreen, 0);
}

Tarvik::Array<Resolution>* Screen::get_resolutions()
{
    // The returned class is not used; the call is made for its effect, ahead of the engine call
    // that hands back an array of this type.
    Tarvik::Array<Resolution>::StaticClass();
    return FromScriptingObject<Tarvik::Array<Resolution>>(s_GetResolutions());
}

int32_t Cursor::get_lockState()
{
    return s_GetLockState();
}
} // namespace ZorvaEngine

using ZorvaEngine::Screen;

TARVIK_REGISTER_ENUM(ZorvaEngine::FullScreenMode, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "FullScreenMode");
TARVIK_REGISTER_ENUM(ZorvaEngine::ScreenOrientation, ZorvaEngine::kCoreModuleImage, "ZorvaEngine",
                     "ScreenOrientation");

TARVIK_REGISTER(ZorvaEngine::Resolution, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Resolution")
{
    using ZorvaEngine::Resolution;
    // Private on the script side, while C++ code reads the same members directly.
    r.Field("m_Width", &Resolution::m_Width).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_Height", &Resolution::m_Height).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_RefreshRate", &Resolution::m_RefreshRate).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_width", &Resolution::get_width);
    r.Method("get_height", &Resolution::get_height);
    r.Method("ToString", &Resolution::ToString);
}

TARVIK_REGISTER(Screen, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Screen")
{
    using ZorvaEngine::FullScreenMode;
    r.Flags(Tarvik::TypeAttributes::Sealed);
    r.Method("get_width", &Screen::get_width);
    r.Method("get_height", &Screen::get_height);
    r.Method("get_dpi", &Screen::get_dpi);
    r.Method("get_orientation", &Screen::get_orientation);
    r.Method("GetScreenOrientation", &Screen::GetScreenOrientation);
    r.Method("set_sleepTimeout", &Screen::set_sleepTimeout);
    r.Method("get_currentResolution", &Screen::get_currentResolution);
    r.Method("get_fullScreen", &Screen::get_fullScreen);
    r.Method("get_safeArea", &Screen::get_safeArea);
    // The casts choose among the three overloads, which scripts see under one name.
    r.Method("SetResolution", static_cast<void (*)(int32_t, int32_t, FullScreenMode, int32_t)>(&Screen::SetResolution));
    r.Method("SetResolution", static_cast<void (*)(int32_t, int32_t, bool, int32_t)>(&Screen::SetResolution));
    r.Method("SetResolution", static_cast<void (*)(int32_t, int32_t, bool)>(&Screen::SetResolution));
    r.Method("get_resolutions", &Screen::get_resolutions);
}

TARVIK_REGISTER(ZorvaEngine::Cursor, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Cursor")
{
    r.Method("get_lockState", &ZorvaEngine::Cursor::get_lockState);
}
