#include "Runtime/Shaders/ShaderImpl/SubShader.h"

#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <strings.h>

namespace
{
namespace subshader
{
void ReportAllPassesRemoved(const char* shaderName)
{
    PrintConsole("WARNING: Shader ");
    PrintConsole("Unsupported: '%s' - All passes removed\n", shaderName != nullptr ? shaderName : "");
}

bool IsVertexLitLightMode(ShaderTagID value)
{
    return value == shadertag::kVertex || value == shadertag::kVertexLM || value == shadertag::kVertexLMRGBM;
}
} // namespace subshader
} // namespace

int32_t GetPassTypeRenderingPath(int32_t passType)
{
    switch (passType)
    {
    case kPassVertex:
        return 0;
    case kPassVertexLM:
    case kPassVertexLMRGBM:
        return 1;
    case kPassForwardBase:
    case kPassForwardAdd:
        return 2;
    case kPassPrepassBase:
    case kPassPrepassFinal:
        return 3;
    case kPassDeferred:
        return 4;
    case kPassMotionVectors:
        return 5;
    default:
        return -1;
    }
}

bool ParseQueueTag(ShaderTagID value, const char* shaderName, int32_t instanceID, int32_t& queue)
{
    const core::string text = GetShaderTagName(value);
    if (ParseRenderQueue(text.c_str(), queue))
        return true;
    char message[512];
    std::snprintf(message, sizeof(message), "Shader %s uses undefined Queue: '%s'",
                  shaderName != nullptr ? shaderName : "Unknown", text.c_str());
    DebugStringToFile(message, __FILE__, __LINE__, kLogModeError, instanceID);
    return false;
}

SubShader::SubShader() : m_Passes(kMemShader), m_LightModeIndex(kMemShader) {}

SubShader::SubShader(const SubShader& other)
    : m_Passes(kMemShader), m_LightModeIndex(other.m_LightModeIndex), m_ValidPassCount(other.m_ValidPassCount),
      m_Tags(other.m_Tags), m_LOD(other.m_LOD), m_UsesLitPath(other.m_UsesLitPath),
      m_CastsShadows(other.m_CastsShadows), m_ShadowCasterPassIndex(-1)
{
    m_Passes.reserve(other.m_Passes.size());
    for (ShaderPass* pass : other.m_Passes)
        AddPass(pass);
}

SubShader::~SubShader()
{
    for (ShaderPass* pass : m_Passes)
        pass->Release();
}

void SubShader::AddPass(ShaderPass* pass)
{
    pass->AddRef();
    m_Passes.push_back(pass);
}

ShaderTagID SubShader::GetTag(ShaderTagID name) const
{
    const ShaderTagMap::const_iterator found = m_Tags.find(name);
    return found != m_Tags.end() ? found->second : ShaderTagID();
}

void SubShader::FindPassesByName(const char* name, dynamic_array<ShaderPass*>& out) const
{
    for (ShaderPass* pass : m_Passes)
        if (strcasecmp(pass->GetName().c_str(), name) == 0)
        {
            pass->AddRef();
            out.push_back(pass);
        }
}

void SubShader::RebuildLightModeIndex()
{
    m_LightModeIndex.clear();
    int32_t largest = 0;
    dynamic_array<int32_t> values(kMemTempAlloc);
    for (ShaderPass* pass : m_Passes)
    {
        ShaderTagID value = pass->GetTag(shadertag::kLightMode);
        if (!value.IsValid())
            value = shadertag::kPassTypes[kPassSrpDefaultUnlit];
        values.push_back(value.id);
        largest = value.id > largest ? value.id : largest;
    }
    if (largest <= 0)
        return;
    m_LightModeIndex.resize_initialized((size_t)largest, -1);
    for (size_t i = values.size(); i-- > 0;)
        if (values[i] > 0)
            m_LightModeIndex[(size_t)values[i] - 1] = (int16_t)i;
}

void SubShader::PostLoad(const char* shaderName, int32_t instanceID)
{
    m_RenderingPathMask = 0;
    m_HasForwardAdd = false;
    m_ForwardBaseOnlyDirectional = false;
    m_ForwardAddSupportsShadows = false;
    bool hasAlwaysPass = false;
    for (ShaderPass* pass : m_Passes)
    {
        const int32_t type = pass->GetPassType();
        const int32_t path = GetPassTypeRenderingPath(type);
        if (path >= 0)
            m_RenderingPathMask |= 1u << path;
        if ((m_RenderingPathMask & 0xD) != 0)
            m_UsesLitPath = true;
        if (type == kPassAlways)
            hasAlwaysPass = true;
        else if (type == kPassForwardBase && (pass->GetPassFlags() & kPassFlagOnlyDirectional) != 0)
            m_ForwardBaseOnlyDirectional = true;
        else if (type == kPassForwardAdd)
        {
            m_HasForwardAdd = true;
            bool shadows = pass->GetTags().find(shadertag::kShadowSupport) != pass->GetTags().end();
            for (int32_t slot = 0; slot < kShaderProgramSlots && !shadows; ++slot)
                if (const Program* program = pass->GetState().GetProgram(slot))
                    shadows = program->HasShadowVariant();
            if (shadows)
                m_ForwardAddSupportsShadows = true;
        }
    }
    if (m_RenderingPathMask == 0 && hasAlwaysPass)
        m_RenderingPathMask = 5;
    m_ShadowCasterPassIndex = -1;
    for (size_t i = 0; i < m_Passes.size(); ++i)
        if (m_Passes[i]->GetTag(shadertag::kLightMode) == shadertag::kShadowCaster)
        {
            m_ShadowCasterPassIndex = (int32_t)i;
            break;
        }
    if (GetTag(shadertag::kForceNoShadowCasting) == shadertag::kTrue)
        m_CastsShadows = false;
    m_Queue = -1;
    const ShaderTagID queue = GetTag(shadertag::kQueue);
    if (queue.IsValid())
        ParseQueueTag(queue, shaderName, instanceID, m_Queue);
}

bool SubShader::RemoveUnsupportedPasses(const char* shaderName)
{
    if (m_Passes.empty())
    {
        subshader::ReportAllPassesRemoved(shaderName);
        return false;
    }
    bool removedType[kShaderPassTypeCount] = {};
    bool removedPath[kRenderingPathCount] = {};
    bool removed = false;
    for (size_t i = 0; i < m_Passes.size();)
    {
        ShaderPass* pass = m_Passes[i];
        pass->ComputePassFlags();
        if (pass->IsSupported(shaderName))
        {
            ++i;
            continue;
        }
        const ShaderTagID lightMode = pass->GetTag(shadertag::kLightMode);
        if (pass->GetTags().empty() || !lightMode.IsValid() || subshader::IsVertexLitLightMode(lightMode))
            return false;
        const int32_t type = pass->GetPassType();
        if (type >= 0 && type < kShaderPassTypeCount)
            removedType[type] = true;
        const int32_t path = GetPassTypeRenderingPath(type);
        if (path >= 0)
            removedPath[path] = true;
        m_Passes.erase(m_Passes.begin() + i);
        pass->Release();
        --m_ValidPassCount;
        removed = true;
    }
    if (removed && !m_Passes.empty())
    {
        // A removed forward-base pass takes the forward-add passes with it.
        for (size_t i = 0; i < m_Passes.size();)
        {
            ShaderPass* pass = m_Passes[i];
            const int32_t type = pass->GetPassType();
            const int32_t path = GetPassTypeRenderingPath(type);
            if ((type >= 0 && type < kShaderPassTypeCount && removedType[type]) || (path >= 0 && removedPath[path]))
            {
                m_Passes.erase(m_Passes.begin() + i);
                pass->Release();
                --m_ValidPassCount;
            }
            else
                ++i;
        }
    }
    if (removed)
    {
        RebuildLightModeIndex();
        const int32_t entry = shadertag::kShadowCaster.id - 1;
        m_ShadowCasterPassIndex =
            entry >= 0 && (size_t)entry < m_LightModeIndex.size() ? m_LightModeIndex[(size_t)entry] : -1;
    }
    if (m_Passes.empty() || (m_Passes.size() == 1 && m_Passes[0]->GetKind() == kShaderPassGrab))
    {
        for (ShaderPass* pass : m_Passes)
            pass->Release();
        m_Passes.clear();
        subshader::ReportAllPassesRemoved(shaderName);
        return false;
    }
    return true;
}
