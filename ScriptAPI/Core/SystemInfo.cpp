#include "ScriptAPI/Core/SystemInfo.h"

#include "Runtime/Export/Misc/SystemInfoBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using namespace Experimental::Rendering;

template <class F> using IC = Tarvik::InternalCall<F>;
IC<SystemInfo_GetOperatingSystem_Function> s_OperatingSystem("ZorvaEngine.SystemInfo::GetOperatingSystem()");
IC<SystemInfo_GetOperatingSystemFamily_Function>
    s_OperatingSystemFamily("ZorvaEngine.SystemInfo::GetOperatingSystemFamily()");
IC<SystemInfo_GetPhysicalMemoryMB_Function> s_PhysicalMemory("ZorvaEngine.SystemInfo::GetPhysicalMemoryMB()");
IC<SystemInfo_GetDeviceUniqueIdentifier_Function>
    s_UniqueIdentifier("ZorvaEngine.SystemInfo::GetDeviceUniqueIdentifier()");
IC<SystemInfo_GetDeviceName_Function> s_DeviceName("ZorvaEngine.SystemInfo::GetDeviceName()");
IC<SystemInfo_GetDeviceModel_Function> s_DeviceModel("ZorvaEngine.SystemInfo::GetDeviceModel()");
IC<SystemInfo_GetDeviceType_Function> s_DeviceType("ZorvaEngine.SystemInfo::GetDeviceType()");
IC<SystemInfo_GetGraphicsMemorySize_Function> s_GraphicsMemory("ZorvaEngine.SystemInfo::GetGraphicsMemorySize()");
IC<SystemInfo_GetGraphicsDeviceName_Function> s_GraphicsDeviceName("ZorvaEngine.SystemInfo::GetGraphicsDeviceName()");
IC<SystemInfo_GetCopyTextureSupport_Function> s_CopyTextureSupport("ZorvaEngine.SystemInfo::GetCopyTextureSupport()");
IC<SystemInfo_SupportsTextureFormatNative_Function>
    s_SupportsTextureFormat("ZorvaEngine.SystemInfo::SupportsTextureFormatNative(ZorvaEngine.TextureFormat)");
IC<SystemInfo_GetMaxTextureSize_Function> s_MaxTextureSize("ZorvaEngine.SystemInfo::GetMaxTextureSize()");
IC<SystemInfo_IsFormatSupported_Function> s_IsFormatSupported(
    "ZorvaEngine.SystemInfo::IsFormatSupported(ZorvaEngine.Experimental.Rendering.GraphicsFormat,"
    "ZorvaEngine.Experimental.Rendering.FormatUsage)");
IC<SystemInfo_GetGraphicsFormat_Function> s_GetGraphicsFormat(
    "ZorvaEngine.SystemInfo::GetGraphicsFormat(ZorvaEngine.Experimental.Rendering.DefaultFormat)");
IC<Handheld_Vibrate_Function> s_Vibrate("ZorvaEngine.Handheld::Vibrate()");
IC<QualitySettings_get_activeColorSpace_Function>
    s_ActiveColorSpace("ZorvaEngine.QualitySettings::get_activeColorSpace()");

Tarvik::String* FromHandle(ScriptingStringPtr text)
{
    return FromScriptingObject<Tarvik::String>(text);
}
} // namespace

Tarvik::String* SystemInfo::GetOperatingSystem()
{
    return FromHandle(s_OperatingSystem());
}

int32_t SystemInfo::GetOperatingSystemFamily()
{
    return s_OperatingSystemFamily();
}

int32_t SystemInfo::GetPhysicalMemoryMB()
{
    return s_PhysicalMemory();
}

Tarvik::String* SystemInfo::GetDeviceUniqueIdentifier()
{
    return FromHandle(s_UniqueIdentifier());
}

Tarvik::String* SystemInfo::GetDeviceName()
{
    return FromHandle(s_DeviceName());
}

Tarvik::String* SystemInfo::GetDeviceModel()
{
    return FromHandle(s_DeviceModel());
}

int32_t SystemInfo::GetDeviceType()
{
    return s_DeviceType();
}

int32_t SystemInfo::GetGraphicsMemorySize()
{
    return s_GraphicsMemory();
}

Tarvik::String* SystemInfo::GetGraphicsDeviceName()
{
    return FromHandle(s_GraphicsDeviceName());
}

int32_t SystemInfo::GetCopyTextureSupport()
{
    return s_CopyTextureSupport();
}

int32_t SystemInfo::GetMaxTextureSize()
{
    return s_MaxTextureSize();
}

bool SystemInfo::IsDefinedValue(TextureFormat format)
{
    const int32_t value = static_cast<int32_t>(format);
    return (value >= 1 && value <= 34) || (value >= 41 && value <= 53) || (value >= 60 && value <= 71);
}

bool SystemInfo::SupportsTextureFormat(TextureFormat format)
{
    if (!IsDefinedValue(format))
        Tarvik::Throw<Tarvik::ArgumentException>("Failed SupportsTextureFormat; format is not a valid TextureFormat",
                                                 "format");
    return SupportsTextureFormatNative(format);
}

bool SystemInfo::SupportsTextureFormatNative(TextureFormat format)
{
    return s_SupportsTextureFormat(static_cast<int32_t>(format));
}

bool SystemInfo::IsFormatSupported(GraphicsFormat format, FormatUsage usage)
{
    return s_IsFormatSupported(static_cast<int32_t>(format), static_cast<int32_t>(usage));
}

GraphicsFormat SystemInfo::GetGraphicsFormat(DefaultFormat format)
{
    return static_cast<GraphicsFormat>(s_GetGraphicsFormat(static_cast<int32_t>(format)));
}

void Handheld::Vibrate()
{
    s_Vibrate();
}

int32_t QualitySettings::get_activeColorSpace()
{
    return s_ActiveColorSpace();
}
} // namespace ZorvaEngine

using ZorvaEngine::SystemInfo;

TARVIK_REGISTER_ENUM(ZorvaEngine::TextureFormat, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "TextureFormat");
TARVIK_REGISTER_ENUM(ZorvaEngine::Experimental::Rendering::GraphicsFormat, ZorvaEngine::kCoreModuleImage,
                     "ZorvaEngine.Experimental.Rendering", "GraphicsFormat");
TARVIK_REGISTER_ENUM(ZorvaEngine::Experimental::Rendering::FormatUsage, ZorvaEngine::kCoreModuleImage,
                     "ZorvaEngine.Experimental.Rendering", "FormatUsage");
TARVIK_REGISTER_ENUM(ZorvaEngine::Experimental::Rendering::DefaultFormat, ZorvaEngine::kCoreModuleImage,
                     "ZorvaEngine.Experimental.Rendering", "DefaultFormat");

TARVIK_REGISTER(SystemInfo, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "SystemInfo")
{
    r.Method("get_operatingSystem", &SystemInfo::get_operatingSystem);
    r.Method("get_operatingSystemFamily", &SystemInfo::get_operatingSystemFamily);
    r.Method("get_physicalMemoryMB", &SystemInfo::get_physicalMemoryMB);
    r.Method("get_deviceUniqueIdentifier", &SystemInfo::get_deviceUniqueIdentifier);
    r.Method("get_deviceName", &SystemInfo::get_deviceName);
    r.Method("get_deviceModel", &SystemInfo::get_deviceModel);
    r.Method("get_deviceType", &SystemInfo::get_deviceType);
    r.Method("get_graphicsMemorySize", &SystemInfo::get_graphicsMemorySize);
    r.Method("get_graphicsDeviceName", &SystemInfo::get_graphicsDeviceName);
    r.Method("get_copyTextureSupport", &SystemInfo::get_copyTextureSupport);
    r.Method("get_maxTextureSize", &SystemInfo::get_maxTextureSize);
    r.Method("SupportsTextureFormat", &SystemInfo::SupportsTextureFormat);
    r.Method("IsFormatSupported", &SystemInfo::IsFormatSupported);
    r.Method("GetGraphicsFormat", &SystemInfo::GetGraphicsFormat);
}

TARVIK_REGISTER(ZorvaEngine::Handheld, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Handheld")
{
    r.Method("Vibrate", &ZorvaEngine::Handheld::Vibrate);
}

TARVIK_REGISTER(ZorvaEngine::QualitySettings, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "QualitySettings")
{
    r.Method("get_activeColorSpace", &ZorvaEngine::QualitySettings::get_activeColorSpace);
}
