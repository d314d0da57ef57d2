/*
 * Declares the static entry points through which scripts ask about the device, its graphics
 * support, vibration and colour space. Property-style getters forward inline to a matching Get
 * call and keep no copy, so each read asks again. The texture-format question is split into a
 * check of the value and a native query. The enumerations have a fixed 32-bit underlying type,
 * which lets them cross to the engine as plain integers.
 */
#pragma once
// ZorvaEngine.SystemInfo: facts about the device and its graphics device; ZorvaEngine.Handheld: the
// vibration; ZorvaEngine.QualitySettings: the active colour space. The texture-format enumeration and the
// graphics-format enumerations pass as their integer values.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
// ZorvaEngine.TextureFormat: defined are 1 to 34, 41 to 53 and 60 to 71.
enum class TextureFormat : int32_t
{
    Alpha8 = 1,
    ARGB4444 = 2,
    RGB24 = 3,
    RGBA32 = 4,
    ARGB32 = 5,
    // 6, 8, 11 and 23 fall inside the ranges given above but have no enumerator here. A cast can
    // still carry them, so the list of names alone does not tell which values are defined.
    RGB565 = 7,
    R16 = 9,
    DXT1 = 10,
    DXT5 = 12,
    RGBA4444 = 13,
    BGRA32 = 14,
    RHalf = 15,
    RGHalf = 16,
    RGBAHalf = 17,
    RFloat = 18,
    RGFloat = 19,
    RGBAFloat = 20,
    YUY2 = 21,
    RGB9e5Float = 22,
    BC6H = 24,
    BC7 = 25,
    BC4 = 26,
    BC5 = 27,
    DXT1Crunched = 28,
    DXT5Crunched = 29,
    PVRTC_RGB2 = 30,
    PVRTC_RGBA2 = 31,
    PVRTC_RGB4 = 32,
    PVRTC_RGBA4 = 33,
    ETC_RGB4 = 34,
    EAC_R = 41,
    EAC_R_SIGNED = 42,
    EAC_RG = 43,
    EAC_RG_SIGNED = 44,
    ETC2_RGB = 45,
    ETC2_RGBA1 = 46,
    ETC2_RGBA8 = 47,
    ASTC_4x4 = 48,
    ASTC_5x5 = 49,
    ASTC_6x6 = 50,
    ASTC_8x8 = 51,
    ASTC_10x10 = 52,
    ASTC_12x12 = 53,
    RG16 = 62,
    R8 = 63,
    ETC_RGB4Crunched = 64,
    ETC2_RGBA8Crunched = 65,
    ASTC_HDR_4x4 = 66,
    // The explicit value matters: 67 to 70 have no name here, and implicit numbering would make
    // this 67.
    ASTC_HDR_12x12 = 71,
};

namespace Experimental::Rendering
{
// Only zero is named. Other formats travel as unnamed values, which the fixed underlying type can
// hold, so a switch over the names cannot cover them.
enum class GraphicsFormat : int32_t
{
    None = 0,
};
// These are single choices, not bits to combine: Render | Linear would be 4 | 1 = 5, which is
// Blend.
enum class FormatUsage : int32_t
{
    Sample = 0,
    Linear = 1,
    Sparse = 2,
    Render = 4,
    Blend = 5,
};
enum class DefaultFormat : int32_t
{
    LDR = 0,
    HDR = 1,
};
} // namespace Experimental::Rendering

class SystemInfo final : public Tarvik::Object
{
    TARVIK_CLASS(SystemInfo, Tarvik::Object)

public:
    static Tarvik::String* get_operatingSystem() { return GetOperatingSystem(); }
    // The family, the device type and the copy support are returned as plain integers, since this
    // header declares no enumeration for them.
    static int32_t get_operatingSystemFamily() { return GetOperatingSystemFamily(); }
    static int32_t get_physicalMemoryMB() { return GetPhysicalMemoryMB(); }
    static Tarvik::String* get_deviceUniqueIdentifier() { return GetDeviceUniqueIdentifier(); }
    static Tarvik::String* get_deviceName() { return GetDeviceName(); }
    static Tarvik::String* get_deviceModel() { return GetDeviceModel(); }
    static int32_t get_deviceType() { return GetDeviceType(); }
    static int32_t get_graphicsMemorySize() { return GetGraphicsMemorySize(); }
    static Tarvik::String* get_graphicsDeviceName() { return GetGraphicsDeviceName(); }
    static int32_t get_copyTextureSupport() { return GetCopyTextureSupport(); }
    static int32_t get_maxTextureSize() { return GetMaxTextureSize(); }
    // System.ArgumentException for a value that is no texture format, before the engine is asked.
    static bool SupportsTextureFormat(TextureFormat format);
    static bool IsFormatSupported(Experimental::Rendering::GraphicsFormat format,
                                  Experimental::Rendering::FormatUsage usage);
    static Experimental::Rendering::GraphicsFormat GetGraphicsFormat(Experimental::Rendering::DefaultFormat format);

    static Tarvik::String* GetOperatingSystem();
    static int32_t GetOperatingSystemFamily();
    static int32_t GetPhysicalMemoryMB();
    static Tarvik::String* GetDeviceUniqueIdentifier();
    static Tarvik::String* GetDeviceName();
    static Tarvik::String* GetDeviceModel();
    static int32_t GetDeviceType();
    static int32_t GetGraphicsMemorySize();
    static Tarvik::String* GetGraphicsDeviceName();
    static int32_t GetCopyTextureSupport();
    static int32_t GetMaxTextureSize();
    static bool SupportsTextureFormatNative(TextureFormat format);
    static bool IsDefinedValue(TextureFormat format);
};

class Handheld final : public Tarvik::Object
{
    TARVIK_CLASS(Handheld, Tarvik::Object)

public:
    static void Vibrate();
};

class QualitySettings final : public Tarvik::Object
{
    TARVIK_CLASS(QualitySettings, Tarvik::Object)

public:
    static int32_t get_activeColorSpace();
};
} // namespace ZorvaEngine

// The declarations stand at global scope, after the namespace has closed, and so need the fully
// qualified names.
TARVIK_DECLARE_ENUM(ZorvaEngine::TextureFormat)
TARVIK_DECLARE_ENUM(ZorvaEngine::Experimental::Rendering::GraphicsFormat)
TARVIK_DECLARE_ENUM(ZorvaEngine::Experimental::Rendering::FormatUsage)
TARVIK_DECLARE_ENUM(ZorvaEngine::Experimental::Rendering::DefaultFormat)
