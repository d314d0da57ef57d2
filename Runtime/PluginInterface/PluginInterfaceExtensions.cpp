#include "Runtime/PluginInterface/PluginInterfaceExtensions.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
namespace pluginextensions
{
// Nothing in this program adds entries; the lists are the seam for extension loading.
dynamic_array<RenderingExtensionEntry> s_RenderingExtensions{kMemShader};
dynamic_array<ShaderCompilerExtensionEntry> s_CompilerExtensions{kMemShader};
} // namespace pluginextensions
} // namespace

using namespace pluginextensions;

void ZorvaShaderCompilerExtPluginConfigure::AddReservedKeyword(const char* keyword)
{
    if (keyword == nullptr)
        return;
    ShaderGlobalKeywordMap* map = GetShaderGlobalKeywordMap();
    if (map == nullptr)
        return;
    const int index = map->Create(keyword);
    if (index >= 0)
        m_Keywords.Enable(index);
}

ZorvaShaderCompilerExtPluginConfigure& GetShaderCompilerExtPluginConfigure()
{
    static ZorvaShaderCompilerExtPluginConfigure s_Configure;
    return s_Configure;
}

bool TouchesReservedKeywords(const ShaderKeywordSet& keywords)
{
    const ShaderKeywordSet& reserved = GetShaderCompilerExtPluginConfigure().GetReservedKeywords();
    for (int i = 0; i < ShaderKeywordSet::kWordCount; ++i)
        if ((keywords.GetWord(i) & reserved.GetWord(i)) != 0)
            return true;
    return false;
}

bool AnyExtensionClaimsProgramType(uint32_t programType)
{
    for (const ShaderCompilerExtensionEntry& entry : s_CompilerExtensions)
        if ((entry.programTypeMask & (1u << (programType % 32))) != 0)
            return true;
    return false;
}

bool AnyExtensionClaimsSecondMask(uint32_t programType)
{
    for (const ShaderCompilerExtensionEntry& entry : s_CompilerExtensions)
        if ((entry.secondProgramMask & (1u << (programType % 32))) != 0)
            return true;
    return false;
}

void SendRenderingExtensionEvent(int32_t eventCode, void* data)
{
    for (const RenderingExtensionEntry& entry : s_RenderingExtensions)
        if (entry.event != nullptr)
            entry.event(eventCode, data);
}

void SendRenderingExtensionEventOnRenderThread(void* data)
{
    if (!HasGfxDevice())
        return;
    // The device calls the entry in its command order with the data (the entry's own calling convention).
    for (const RenderingExtensionEntry& entry : s_RenderingExtensions)
        if (entry.event != nullptr)
            GetGfxDevice().InsertPluginEventAndData(
                reinterpret_cast<GfxPluginEventCallback>(reinterpret_cast<void*>(entry.event)), 0, 0, data);
}

bool QueryRenderingExtensions(int32_t queryCode, int32_t mode)
{
    if (s_RenderingExtensions.empty())
        return false;
    bool any = false;
    for (const RenderingExtensionEntry& entry : s_RenderingExtensions)
        if (entry.query != nullptr && entry.query(queryCode))
        {
            any = true;
            if (mode == 1)
                return true;
        }
    return mode == 0 ? !any : false;
}
