/*
 * Holds a shader's sub-shaders and works out which of them run. ResolveFallback appends the
 * fall-back's sub-shaders, CheckDependenciesAndCleanup evaluates pass states and drops what is
 * unsupported, and PostLoad chooses among the rest. The active sub-shader and the rendering-path
 * table are stored as positions in m_SubShaders, so PostLoad has to run again after the list
 * changes. Queue, projector and batching settings are then read from the tags of the active
 * sub-shader.
 */
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"

#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace
{
namespace runtimeshader
{
struct QueueName
{
    const char* name;
    int32_t queue;
};
// Names are in upper case because ParseRenderQueue converts its input before comparing. No name
// begins another, so the order of entries does not matter.
const QueueName kQueueNames[] = {
    {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};

// Nothing in the engine sets a render-pipeline tag: sub-shaders that name one are never eligible.
const core::string& CurrentRenderPipelineTag()
{
    static const core::string empty;
    return empty;
}
} // namespace runtimeshader
} // namespace

// Matches a queue name at the start of the text and adds the number that follows it.
// "Geometry+100" leaves "+100" after the name and gives 2100; "Transparent-1" gives 2999.
bool ParseRenderQueue(const char* text, int32_t& queue)
{
    if (text == nullptr)
        return false;
    core::string upper(text, kMemTempAlloc);
    for (size_t i = 0; i < upper.size(); ++i)
        upper.data_mutable()[i] = (char)std::toupper((unsigned char)upper[i]);
    for (const runtimeshader::QueueName& entry : runtimeshader::kQueueNames)
    {
        const size_t length = std::strlen(entry.name);
        if (upper.size() < length || std::memcmp(upper.c_str(), entry.name, length) != 0)
            continue;
        if (upper.size() == length)
        {
            queue = entry.queue;
            return true;
        }
        const char* rest = upper.c_str() + length;
        char* end = nullptr;
        // strtol reports overflow only through errno and does not reset it on success, so an old
        // error would otherwise reject a valid offset.
        errno = 0;
        const long offset = std::strtol(rest, &end, 10);
        // No digits leaves end at rest. The bounds keep the narrowing cast and the sum within
        // int32_t where long is 64 bits wide.
        if (end != rest && errno == 0 && offset > -1000000000L && offset < 1000000000L)
        {
            queue = entry.queue + (int32_t)offset;
            return true;
        }
    }
    return false;
}

ShaderImpl::ShaderImpl()
    : m_SubShaders(kMemDynamicArray), m_RemovedSubShaders(kMemShader), m_StateProperties(kMemShader),
      m_Name(kMemString), m_CustomEditorName(kMemString), m_FallbackName(kMemString), m_Dependencies(kMemShader)
{
    for (int32_t& path : m_RenderingPaths)
        path = -1;
}

ShaderImpl::~ShaderImpl()
{
    // The property sheet is reference counted, so only this shader's reference is dropped, while
    // the sub-shaders are owned outright and deleted.
    if (m_DefaultProperties != nullptr)
        m_DefaultProperties->Release();
    for (SubShader* subShader : m_RemovedSubShaders)
        ZORVA_DELETE(subShader, kMemShader);
    for (SubShader* subShader : m_SubShaders)
        ZORVA_DELETE(subShader, kMemShader);
}

// With activeOnly only the active sub-shader is asked, even if it lacks the tag. Otherwise the
// first sub-shader in list order that has the tag decides. The empty check comes first because
// GetActiveSubShader indexes the list unchecked.
ShaderTagID ShaderImpl::FindTagValue(ShaderTagID name, bool activeOnly) const
{
    if (m_SubShaders.empty())
        return ShaderTagID();
    if (activeOnly)
        return GetActiveSubShader().GetTag(name);
    for (const SubShader* subShader : m_SubShaders)
    {
        const ShaderTagMap::const_iterator found = subShader->GetTags().find(name);
        if (found != subShader->GetTags().end())
            return found->second;
    }
    return ShaderTagID();
}

int32_t ShaderImpl::GetSubShaderQueue(int32_t index) const
{
    // A sub-shader queue of -1 means it has none of its own, and the shader's queue, taken from
    // the active sub-shader, applies.
    const int32_t own = GetSubShader(index).GetQueue();
    return own != -1 ? own : m_Queue;
}

const core::string* ShaderImpl::FindDependency(const char* name) const
{
    for (const std::pair<core::string, core::string>& dependency : m_Dependencies)
        if (dependency.first == name)
            return &dependency.second;
    return nullptr;
}

ShaderPropertySheet* ShaderImpl::CreateDefaultPropertiesCopy(MemLabelId label) const
{
    if (m_DefaultProperties == nullptr)
        return ShaderPropertySheet::Create(label);
    return ShaderPropertySheet::Create(label, *m_DefaultProperties);
}

// A missing fall-back is reported but is not an error for the caller: the shader keeps just its
// own sub-shaders.
void ShaderImpl::ResolveFallback(ShaderDependencyList& dependencies, uint32_t flags)
{
    if (m_FallbackName.empty())
        return;
    Shader* fallback = FindShaderForDependency(m_FallbackName.c_str(), dependencies, flags);
    if (fallback == nullptr)
    {
        PrintConsole("Shader '%s': fallback shader '%s' not found\n", m_Name.c_str(), m_FallbackName.c_str());
        return;
    }
    ShaderImpl* impl = fallback->GetShaderImpl();
    if (impl == nullptr)
    {
        PrintConsole("Shader '%s': failed to set fallback shader '%s'\n", m_Name.c_str(), m_FallbackName.c_str());
        return;
    }
    // A shader that falls back to itself (through a chain) has nothing to add while it is being built.
    if (impl == this)
        return;
    // Copies go behind the sub-shaders already present, and PostLoad takes the first eligible one,
    // so a fall-back runs only where nothing earlier can.
    const int32_t count = impl->GetSubShaderCount();
    for (int32_t i = 0; i < count; ++i)
    {
        SubShader* copy = ZORVA_NEW(SubShader, kMemShader)(impl->GetSubShader(i));
        copy->SetFallbackCopy();
        m_SubShaders.push_back(copy);
    }
}

void ShaderImpl::RemoveUnsupportedSubShaders()
{
    // Runs from the back so that erasing an entry shifts only entries already visited. Removing
    // index 2 of 4 moves old index 3 down, and the loop goes on with 1.
    for (size_t i = m_SubShaders.size(); i-- > 0;)
    {
        SubShader* subShader = m_SubShaders[i];
        if (subShader->RemoveUnsupportedPasses(m_Name.c_str()))
            continue;
        m_SubShaders.erase(m_SubShaders.begin() + i);
        m_RemovedSubShaders.push_back(subShader);
    }
    for (SubShader* subShader : m_RemovedSubShaders)
        ZORVA_DELETE(subShader, kMemShader);
    m_RemovedSubShaders.clear();
    // Erasing can leave the active index past the end. It may also point at a different sub-shader
    // than before, which PostLoad settles by choosing afresh.
    if (m_ActiveSubShader >= (int32_t)m_SubShaders.size())
        m_ActiveSubShader = 0;
}

void ShaderImpl::CheckDependenciesAndCleanup(ShaderDependencyList& dependencies, uint32_t flags)
{
    for (const std::pair<core::string, core::string>& dependency : m_Dependencies)
        if (FindShaderForDependency(dependency.second.c_str(), dependencies, flags) == nullptr)
            PrintConsole("Shader '%s': dependency '%s' shader '%s' not found\n", m_Name.c_str(),
                         dependency.first.c_str(), dependency.second.c_str());
    // Every pass is evaluated against the defaults before the support check reads its blend operations.
    for (SubShader* subShader : m_SubShaders)
        for (int32_t p = 0; p < subShader->GetPassCount(); ++p)
            subShader->GetPass(p)->GetState().EvaluateBuiltState(m_DefaultProperties);
    // Comes before the collection below, so that property ids read only by removed sub-shaders do
    // not enter m_StateProperties.
    RemoveUnsupportedSubShaders();
    for (SubShader* subShader : m_SubShaders)
        for (int32_t p = 0; p < subShader->GetPassCount(); ++p)
        {
            ShaderState& state = subShader->GetPass(p)->GetState();
            if (m_DefaultProperties != nullptr)
                state.CollectStateProperties(*m_DefaultProperties);
            // Several passes often read the same property; the search keeps each id once, in order
            // of first use.
            for (int32_t id : state.GetStateProperties())
                if (std::find(m_StateProperties.begin(), m_StateProperties.end(), id) == m_StateProperties.end())
                    m_StateProperties.push_back(id);
        }
}

void ShaderImpl::PostLoad(const Shader* owner)
{
    const char* shaderName = owner != nullptr ? owner->GetName() : nullptr;
    const int32_t instanceID = owner != nullptr ? owner->GetInstanceID() : 0;
    m_UsesLitPath = false;
    for (SubShader* subShader : m_SubShaders)
    {
        subShader->PostLoad(shaderName, instanceID);
        m_UsesLitPath = m_UsesLitPath || subShader->UsesLitPath();
    }
    // A limit of its own replaces the global one, even if it is higher. With a limit of 200, a
    // sub-shader of LOD 300 is not eligible.
    const int32_t maximumLOD = m_MaximumLOD != -1 ? m_MaximumLOD : Shader::GetGlobalMaximumLOD();
    dynamic_array<uint8_t> eligible(kMemTempAlloc);
    eligible.resize_initialized(m_SubShaders.size(), 0);
    for (size_t i = 0; i < m_SubShaders.size(); ++i)
    {
        const SubShader& subShader = *m_SubShaders[i];
        bool ok = subShader.GetValidPassCount() > 0 && subShader.GetLOD() <= maximumLOD;
        const ShaderTagMap::const_iterator pipeline = subShader.GetTags().find(shadertag::kRenderPipeline);
        if (ok && pipeline != subShader.GetTags().end())
            ok = GetShaderTagName(pipeline->second) == runtimeshader::CurrentRenderPipelineTag();
        eligible[i] = ok ? 1 : 0;
    }
    m_ActiveSubShader = -1;
    for (size_t i = 0; i < m_SubShaders.size() && m_ActiveSubShader == -1; ++i)
        if (eligible[i])
            m_ActiveSubShader = (int32_t)i;
    // Each path gets the first eligible sub-shader whose mask has the path's bit, or -1 when none
    // serves it.
    for (int32_t path = 0; path < kRenderingPathCount; ++path)
    {
        m_RenderingPaths[path] = -1;
        for (size_t i = 0; i < m_SubShaders.size(); ++i)
            if (eligible[i] && (m_SubShaders[i]->GetRenderingPathMask() & (1u << path)) != 0)
            {
                m_RenderingPaths[path] = (int32_t)i;
                break;
            }
    }
    // A path first served after the sub-shader chosen for a lower path counts as unsupported (not path 1).
    for (int32_t path = 0; path < kRenderingPathCount; ++path)
    {
        if (path == 1 || m_RenderingPaths[path] == -1)
            continue;
        // If path 0 uses sub-shader 0 and path 2 uses sub-shader 1, path 2 is reset to -1. Path 1
        // is never reset itself but still counts as a lower path for those above it.
        for (int32_t lower = 0; lower < path; ++lower)
            if (m_RenderingPaths[lower] != -1 && m_RenderingPaths[lower] < m_RenderingPaths[path])
            {
                m_RenderingPaths[path] = -1;
                break;
            }
    }
    // With nothing eligible the first sub-shader stands in, since GetActiveSubShader needs an
    // index that is not negative.
    if (m_ActiveSubShader == -1)
        m_ActiveSubShader = 0;
    // Defaults are set before the early return, so a shader without sub-shaders, or one loaded
    // again, keeps no values from an earlier run.
    m_Queue = kDefaultRenderQueue;
    m_IgnoreProjector = 0;
    m_DisableBatching = 0;
    if (m_SubShaders.empty())
        return;
    const SubShader& active = GetActiveSubShader();
    const ShaderTagID queue = active.GetTag(shadertag::kQueue);
    if (queue.IsValid())
        ParseQueueTag(queue, shaderName, instanceID, m_Queue);
    m_IgnoreProjector = active.GetTag(shadertag::kIgnoreProjector) == shadertag::kTrue ? 1 : 0;
    const ShaderTagID batching = active.GetTag(shadertag::kDisableBatching);
    m_DisableBatching = batching == shadertag::kTrue ? 1 : (batching == shadertag::kLodFading ? 2 : 0);
}
