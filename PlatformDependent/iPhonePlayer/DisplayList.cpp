/*
 * Keeps the fixed table that ties display indices to platform screens, and answers the views'
 * questions from the screen manager, the player settings and the graphics capabilities.
 * ZorvaUpdateDisplayList assigns the records and clears the activated flags; GetDisplayRecord
 * later activates a display when it is first asked for, through the callback set by
 * SetDisplayActivation. While no callback is set, records are returned without activation and the
 * flag stays clear, so a later request can still activate them.
 */
#include "PlatformDependent/iPhonePlayer/DisplayList.h"

#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Export/ShellEvents.h"
#include "Runtime/Graphics/ColorGamut.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// Records below s_Count are in use or empty; a null screen marks an empty one. s_Count does not
// shrink when a display goes, only in ResetDisplayList, because lowering it would cut off higher
// indices.
DisplayRecord s_Records[kMaxDisplayRecords];
bool s_Activated[kMaxDisplayRecords];
int32_t s_Count = 0;
DisplayActivation s_Activation = nullptr;

// Called with null, this finds the first empty record among the used ones, which is how
// ZorvaUpdateDisplayList looks for a free place.
int32_t FindScreen(const void* screen)
{
    for (int32_t i = 0; i < s_Count; ++i)
        if (s_Records[i].screen == screen)
            return i;
    return -1;
}
} // namespace

void SetDisplayActivation(DisplayActivation activation)
{
    s_Activation = activation;
}

// Departed screens are cleared before new ones are entered, so their places can be reused in the
// same call. With A, B and C at 0, 1 and 2, an update to A, C and D puts D at 1 and leaves A and C
// where they were.
void ZorvaUpdateDisplayList(const void* const* screens, int32_t count)
{
    for (int32_t i = 0; i < s_Count; ++i)
    {
        bool connected = false;
        for (int32_t j = 0; j < count && !connected; ++j)
            connected = screens[j] == s_Records[i].screen;
        if (!connected)
            s_Records[i] = DisplayRecord();
    }
    for (int32_t j = 0; j < count; ++j)
    {
        // Entered screens are found again here, so a screen listed twice gets one record.
        if (screens[j] == nullptr || FindScreen(screens[j]) >= 0)
            continue;
        int32_t slot = FindScreen(nullptr);
        if (slot < 0 && s_Count < kMaxDisplayRecords)
            slot = s_Count++;
        if (slot < 0)
            break; // further screens are not entered
        s_Records[slot] = DisplayRecord();
        s_Records[slot].screen = screens[j];
    }
    // Displays that stayed connected are activated again as well, which asks for their target
    // sizes anew.
    for (bool& activated : s_Activated)
        activated = false;
    QueueDisplaysChangedEvent();
}

void ZorvaMarkDisplayInactive(const void* screen)
{
    // Null has to be kept from FindScreen, which would answer it with an empty record. The record
    // keeps its screen and size; only the next request activates it again.
    const int32_t index = screen != nullptr ? FindScreen(screen) : -1;
    if (index >= 0)
        s_Activated[index] = false;
}

DisplayRecord* GetDisplayRecord(int32_t index)
{
    if (index < 0 || index >= s_Count || s_Records[index].screen == nullptr)
        return nullptr;
    if (!s_Activated[index] && s_Activation != nullptr)
    {
        // The callback writes the target size straight into the record through its reference
        // parameters.
        s_Activation(s_Records[index].screen, s_Records[index].targetW, s_Records[index].targetH);
        s_Activated[index] = true;
    }
    return &s_Records[index];
}

bool ZorvaIsMainDisplayIndex(int32_t index)
{
    return index == 0;
}

int32_t GetDisplayRecordCount()
{
    return s_Count;
}

void ResetDisplayList()
{
    // Clears all eight records, not just the used ones. The activation callback stays installed
    // and no event is queued.
    for (int32_t i = 0; i < kMaxDisplayRecords; ++i)
    {
        s_Records[i] = DisplayRecord();
        s_Activated[i] = false;
    }
    s_Count = 0;
}

void ZorvaGetRequestedScreenSize(int32_t* width, int32_t* height)
{
    // Width and height fall back to the current screen size separately when no positive size is
    // requested.
    const IPhoneScreenState& state = GetIPhoneScreenState();
    *width = state.requestedWidth > 0 ? state.requestedWidth : state.screenWidth;
    *height = state.requestedHeight > 0 ? state.requestedHeight : state.screenHeight;
}

int32_t ZorvaReportViewSize(uint32_t width, uint32_t height, int32_t orientation)
{
    return UpdateScreenFromView(width, height, orientation);
}

void ZorvaReportSafeArea(float x, float y, float width, float height)
{
    SetScreenSafeArea(x, y, width, height);
}

int32_t ZorvaGetScreenOrientation()
{
    return GetEffectiveScreenOrientation();
}

bool ZorvaIsOrientationEnabled(int32_t orientation)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // The range check also keeps the shift below valid. Orientation 3 tests bit 2, value 4.
    if (screen == nullptr || orientation < 1 || orientation > 4)
        return false;
    return (screen->GetAllowedOrientations() & (1u << (orientation - 1))) != 0;
}

bool ZorvaIsOrientationRequestPending()
{
    return GetIPhoneScreenState().orientationRequestPending;
}

bool ZorvaIsAutorotationRequested()
{
    return GetIPhoneScreenState().requestIsAutoRotation;
}

bool ZorvaHaveAllowedOrientationsChanged()
{
    return GetIPhoneScreenState().allowedOrientationsChanged;
}

void ZorvaClearOrientationRequest()
{
    IPhoneScreenState& state = GetIPhoneScreenState();
    state.allowedOrientationsChanged = false;
    state.orientationRequestPending = false;
    state.requestedOrientation = 0;
}

// Only ever scales down. With a density of 163, a factor of 1, a DPI of 326 and a native scale of
// 2, the target is 163 and the result 2 * 163 / 326 = 1. A screen at or below the target gives -1.
double ZorvaTargetScaleFactor(int32_t mode, int32_t targetDensity, double fixedDPIFactor, double dpi,
                              double nativeScale)
{
    if (mode != 1 || targetDensity <= 0)
        return -1.0;
    const double target = fixedDPIFactor * targetDensity;
    return dpi > target ? nativeScale * target / dpi : -1.0;
}

double ZorvaGetTargetScaleFactor(double nativeScale)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return -1.0;
    // Without a screen manager the DPI is 0, which cannot exceed the target, so the answer is -1
    // and nothing is divided by zero.
    const ScreenManager* screen = GetScreenManagerPtr();
    // No quality levels yet: their fixed-DPI factor is 1.
    return ZorvaTargetScaleFactor(settings->resolutionScalingMode, settings->targetPixelDensity, 1.0,
                                  screen != nullptr ? screen->GetDPI() : 0.0, nativeScale);
}

bool ZorvaGetDisableDepthAndStencil()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->disableDepthAndStencilBuffers;
}

bool ZorvaGetPreserveFramebufferAlpha()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->preserveFramebufferAlpha;
}

bool ZorvaGetMetalFramebufferOnly()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->metalFramebufferOnly;
}

int32_t ZorvaGetAntiAliasingSamples(int32_t fallback)
{
    // No quality settings exist yet: the caller's fallback stands for the quality level's value.
    const int32_t samples = fallback;
    // A value of 3 passes through unchanged; 8 becomes 4 and 0 becomes 1.
    return samples > 4 ? 4 : samples < 2 ? 1 : samples;
}

bool ZorvaIsLinearColorSpace()
{
    return GetPlayerSettingsPtr() != nullptr && GetActiveColorSpace() == 1;
}

bool ZorvaUseMemorylessDepth()
{
    // Memoryless render targets are a Metal capability; the OpenGL ES capabilities never report them.
    return false;
}

bool ZorvaCanUseWideColor()
{
    // Both are needed: a format the graphics device can render to and a display that can show it.
    return GetGraphicsCaps().hasWideColorFormats && ZorvaIsWideColorDisplay();
}

bool ZorvaIsColorGamutSupported(int32_t gamut)
{
    return gamut == 0 || (gamut == 3 && ZorvaCanUseWideColor());
}

bool ZorvaIsWideColorGamutActive()
{
    return GetActiveColorGamut() == kColorGamutDisplayP3;
}
