/*
 * Answers script queries about the device, its graphics abilities and the active colour space, and
 * triggers the vibration. Most answers are read afresh from the platform shell or the graphics
 * caps record, while the operating system family and the device type are fixed numbers; nothing is
 * cached here. Numbers that come from script are range-checked before they are cast to an
 * enumeration, to an unsigned value or used as a table index. The registration lines at the end
 * cover the functions above them.
 */
#include "Runtime/Export/Misc/SystemInfoBindings.h"

#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "iOS/AudioServices.h"

namespace
{
// This platform's numbers in the script enumerations.
constexpr int32_t kOperatingSystemFamilyOther = 0;
constexpr int32_t kDeviceTypeHandheld = 1;
} // namespace

ScriptingStringPtr SystemInfo_CUSTOM_GetOperatingSystem()
{
    return ScriptingStringResult(ShellOperatingSystemText());
}

int32_t SystemInfo_CUSTOM_GetOperatingSystemFamily()
{
    // The number reaches script as a plain integer, so it has to stay equal to the matching member
    // of the script enumeration.
    return kOperatingSystemFamilyOther;
}

int32_t SystemInfo_CUSTOM_GetPhysicalMemoryMB()
{
    return ShellPhysicalMemoryMB();
}

ScriptingStringPtr SystemInfo_CUSTOM_GetDeviceUniqueIdentifier()
{
    return ScriptingStringNew(ShellVendorIdentifier());
}

ScriptingStringPtr SystemInfo_CUSTOM_GetDeviceName()
{
    return ScriptingStringNew(ShellDeviceName());
}

ScriptingStringPtr SystemInfo_CUSTOM_GetDeviceModel()
{
    return ScriptingStringNew(ShellDeviceModel());
}

int32_t SystemInfo_CUSTOM_GetDeviceType()
{
    return kDeviceTypeHandheld;
}

int32_t SystemInfo_CUSTOM_GetGraphicsMemorySize()
{
    return static_cast<int32_t>(GetGraphicsCaps().videoMemoryMB);
}

ScriptingStringPtr SystemInfo_CUSTOM_GetGraphicsDeviceName()
{
    return ScriptingStringResult(GetGraphicsCaps().rendererString);
}

int32_t SystemInfo_CUSTOM_GetCopyTextureSupport()
{
    return static_cast<int32_t>(GetGraphicsCaps().copyTextureSupport);
}

bool SystemInfo_CUSTOM_SupportsTextureFormatNative(int32_t textureFormat)
{
    // Refused before the cast, so neither the format conversion nor the caps query sees a negative
    // number.
    if (textureFormat < 0)
        return false;
    const uint32_t format = TextureFormatToGraphicsFormat(static_cast<TextureFormat>(textureFormat), false);
    // Compressed and floating-point formats count only when the device samples them itself; others may
    // stand on a supported fallback.
    const int32_t mode =
        IsCompressedFormat(format) || IsFloatFormat(format) ? kFormatSupportExact : kFormatSupportWithFallback;
    // For a compressed format that the device can only replace by a fallback, the exact mode asks
    // about the format itself; an uncompressed integer format in the same position may count
    // through its fallback.
    return GetGraphicsCaps().IsFormatSupported(format, kUsageSample, mode);
}

int32_t SystemInfo_CUSTOM_GetMaxTextureSize()
{
    return GetGraphicsCaps().maxTextureSize;
}

bool SystemInfo_CUSTOM_IsFormatSupported(int32_t graphicsFormat, int32_t usage)
{
    // Both numbers become unsigned below, where -1 would turn into 4294967295. Zero is refused as
    // a format but accepted as a usage.
    if (graphicsFormat <= 0 || usage < 0)
        return false;
    return GetGraphicsCaps().IsFormatUsable(static_cast<uint32_t>(graphicsFormat), static_cast<uint32_t>(usage));
}

int32_t SystemInfo_CUSTOM_GetGraphicsFormat(int32_t defaultFormat)
{
    // The record's table has one entry per kind; a script value outside it has no format.
    if (defaultFormat < 0 || defaultFormat >= kDefaultFormatCount)
        return kFormatNone;
    // The index is now between 0 and kDefaultFormatCount - 1.
    return static_cast<int32_t>(GetGraphicsCaps().GetDefaultFormat(defaultFormat));
}

void Handheld_CUSTOM_Vibrate()
{
    ios::AudioServicesPlaySystemSound(ios::kSystemSoundVibrate);
}

int32_t QualitySettings_CUSTOM_get_activeColorSpace()
{
    return GetActiveColorSpace();
}

// The two names on each line, joined by _CUSTOM_, spell one of the functions above; keep both in
// step when a call is added or renamed.
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SystemInfo, GetOperatingSystem)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SystemInfo, GetOperatingSystemFamily)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SystemInfo, GetPhysicalMemoryMB)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SystemInfo, GetDeviceUniqueIdentifier)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SystemInfo, GetDeviceName)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SystemInfo, GetDeviceModel)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SystemInfo, GetDeviceType)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SystemInfo, GetGraphicsMemorySize)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SystemInfo, GetGraphicsDeviceName)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SystemInfo, GetCopyTextureSupport)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SystemInfo, SupportsTextureFormatNative)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SystemInfo, GetMaxTextureSize)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SystemInfo, IsFormatSupported)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(SystemInfo, GetGraphicsFormat)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Handheld, Vibrate)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(QualitySettings, get_activeColorSpace)
