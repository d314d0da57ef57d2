/*
 * Answers script calls about the screen and the cursor from the engine's screen manager. Functions
 * that need the manager fetch its pointer anew on each call, test it and forward the request, so
 * this file keeps no state. Single values are returned directly, while structures are written
 * through a result pointer. Only the resolution list runs inside an internal call frame, since it
 * builds a script array and can report an exception.
 */
#include "Runtime/Export/Graphics/ScreenBindings.h"

#include "Runtime/Export/Scripting/InternalCallFrame.h"

int32_t Screen_CUSTOM_get_width()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetWidth() : 0;
}

int32_t Screen_CUSTOM_get_height()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetHeight() : 0;
}

// A script that divides by this value has to allow for 0.
float Screen_CUSTOM_get_dpi()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetDPI() : 0.0f;
}

int32_t Screen_CUSTOM_GetScreenOrientation()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetScreenOrientation() : 0;
}

// A timeout sent while there is no manager is not remembered, so it has to be sent again later.
void Screen_CUSTOM_set_sleepTimeout(int32_t timeout)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetSleepTimeout(timeout);
}

// Both outcomes write the whole structure, so the caller never reads stale fields; the result
// pointer itself must be valid.
void Screen_CUSTOM_get_currentResolution_Injected(ScreenManager::Resolution* result)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    *result = screen != nullptr ? screen->GetCurrentResolution() : ScreenManager::Resolution{0, 0, 0};
}

bool Screen_CUSTOM_get_fullScreen()
{
    // Without a manager the mode passed on is -1, which is none of the fullscreen modes, so the
    // answer is false.
    const ScreenManager* screen = GetScreenManagerPtr();
    // Exclusive, fullscreen window and maximised window count; windowed (3) and anything else do not.
    return ScreenManager::IsFullscreenMode(screen != nullptr ? screen->GetFullscreenMode() : -1);
}

void Screen_CUSTOM_get_safeArea_Injected(Rectf* result)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    *result = screen != nullptr ? screen->GetSafeArea() : Rectf(0, 0, 0, 0);
}

// The four values go on without a range test, and nothing comes back to tell the caller what
// became of the request.
void Screen_CUSTOM_SetResolution(int32_t width, int32_t height, int32_t fullScreenMode, int32_t refreshRate)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestResolution(width, height, fullScreenMode, refreshRate);
}

ScriptingArrayPtr Screen_CUSTOM_get_resolutions()
{
    // This platform lists no resolutions.
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception)
        {
            // With a count of 0 there are no elements to read, which is why the data pointer can
            // be null.
            return ScriptingValueArrayResult("ZorvaEngine", "Resolution", nullptr, sizeof(ScreenManager::Resolution), 0,
                                             exception);
        });
}

int32_t Cursor_CUSTOM_get_lockState()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetCursorLockMode() : 0;
}

// The two arguments are the parts of the function name on either side of _CUSTOM_, so the cursor
// call is listed under Cursor.
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Screen, get_width)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Screen, get_height)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Screen, get_dpi)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Screen, GetScreenOrientation)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Screen, set_sleepTimeout)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Screen, get_currentResolution_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Screen, get_fullScreen)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Screen, get_safeArea_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Screen, SetResolution)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Screen, get_resolutions)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Cursor, get_lockState)
