/*
 * Sets up the process-wide keyword map with the built-in names and gives each shader a keyword
 * space that joins its local map to that global one. Names are resolved through LookupIndex, local
 * map first, and the resulting index becomes a bit in a ShaderKeywordSet; the way back turns set
 * bits into sorted names or one text. InitShaderKeywords has to run before other names are created
 * in the global map, since built-ins get their indices by position. Lookups are not read-only: an
 * unknown name is added to the global map.
 */
#include "Runtime/Shaders/ShaderKeywords.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
struct BuiltinKeywordEntry
{
    // The map copies the text, so the entry is needed only while it is being registered.
    const char* name;
    int32_t type;
};

// In index order: the order of registration fixes the indices.
const BuiltinKeywordEntry kBuiltinKeywordTable[kBuiltinShaderKeywordCount] = {
    {"SPOT", kShaderKeywordTypeBuiltin},
    {"DIRECTIONAL", kShaderKeywordTypeBuiltin},
    {"DIRECTIONAL_COOKIE", kShaderKeywordTypeBuiltin},
    {"POINT", kShaderKeywordTypeBuiltin},
    {"POINT_COOKIE", kShaderKeywordTypeBuiltin},
    {"SHADOWS_DEPTH", kShaderKeywordTypeBuiltin},
    {"SHADOWS_SCREEN", kShaderKeywordTypeBuiltin},
    {"SHADOWS_CUBE", kShaderKeywordTypeBuiltin},
    {"SHADOWS_SOFT", kShaderKeywordTypeBuiltin},
    {"SHADOWS_SPLIT_SPHERES", kShaderKeywordTypeBuiltin},
    {"SHADOWS_SINGLE_CASCADE", kShaderKeywordTypeBuiltin},
    {"LIGHTMAP_ON", kShaderKeywordTypeBuiltinFamily},
    {"DIRLIGHTMAP_COMBINED", kShaderKeywordTypeBuiltinFamily},
    {"DYNAMICLIGHTMAP_ON", kShaderKeywordTypeBuiltinFamily},
    {"LIGHTMAP_SHADOW_MIXING", kShaderKeywordTypeBuiltinFamily},
    {"SHADOWS_SHADOWMASK", kShaderKeywordTypeBuiltinFamily},
    {"LIGHTPROBE_SH", kShaderKeywordTypeBuiltin},
    {"FOG_LINEAR", kShaderKeywordTypeBuiltinFamily},
    {"FOG_EXP", kShaderKeywordTypeBuiltinFamily},
    {"FOG_EXP2", kShaderKeywordTypeBuiltinFamily},
    {"_EMISSION", kShaderKeywordTypeBuiltin},
    {"VERTEXLIGHT_ON", kShaderKeywordTypeBuiltin},
    {"SOFTPARTICLES_ON", kShaderKeywordTypeBuiltin},
    {"ZORVA_HDR_ON", kShaderKeywordTypeBuiltin},
    {"LOD_FADE_CROSSFADE", kShaderKeywordTypeBuiltin},
    {"INSTANCING_ON", kShaderKeywordTypeBuiltinFamily},
    {"PROCEDURAL_INSTANCING_ON", kShaderKeywordTypeBuiltinFamily},
    {"ZORVA_SINGLE_PASS_STEREO", kShaderKeywordTypeBuiltinFamily},
    {"ETC1_EXTERNAL_ALPHA", kShaderKeywordTypeBuiltin},
    {"STEREO_INSTANCING_ON", kShaderKeywordTypeBuiltinFamily},
    {"STEREO_MULTIVIEW_ON", kShaderKeywordTypeBuiltinFamily},
    {"STEREO_CUBEMAP_RENDER_ON", kShaderKeywordTypeBuiltinFamily},
    {"EDITOR_VISUALIZATION", kShaderKeywordTypeBuiltin},
};

// Null before InitShaderKeywords and after CleanupShaderKeywords. The pointer itself has no lock;
// only the map behind it does.
ShaderGlobalKeywordMap* s_ShaderGlobalKeywordMap = nullptr;

// Texts shorter than this are cut into a stack buffer.
constexpr size_t kKeywordParseStackLimit = 1999;
} // namespace

ShaderGlobalKeywordMap* GetShaderGlobalKeywordMap()
{
    return s_ShaderGlobalKeywordMap;
}

void InitShaderKeywords()
{
    if (s_ShaderGlobalKeywordMap != nullptr)
        return;
    // The class is declared alignas(64), so the allocation has to ask for that alignment.
    s_ShaderGlobalKeywordMap = ZORVA_NEW_ALIGNED(ShaderGlobalKeywordMap, kMemShader, 64)();
    // The map is empty here, so each index equals the table position: SPOT gets 0, DIRECTIONAL 1
    // and FOG_EXP 18. Inserting a row in the middle would shift every later index.
    for (const BuiltinKeywordEntry& entry : kBuiltinKeywordTable)
        s_ShaderGlobalKeywordMap->Create(entry.name, entry.type);
}

void CleanupShaderKeywords()
{
    if (s_ShaderGlobalKeywordMap == nullptr)
        return;
    ZORVA_DELETE(s_ShaderGlobalKeywordMap, kMemShader);
    // Back to null, so a second cleanup does nothing and a later init builds a new map. Keyword
    // spaces keep the pointer they were given and must not use it past this point.
    s_ShaderGlobalKeywordMap = nullptr;
}

ShaderKeywordSpace::ShaderKeywordSpace(ShaderGlobalKeywordMap* globalMap)
    : m_GlobalMap(globalMap), m_LocalMap(kShaderLocalKeywordBegin, kShaderLocalKeywordBegin + kShaderLocalKeywordCount)
{
}

int ShaderKeywordSpace::LookupIndex(const char* name)
{
    // A local name hides a global one of the same spelling. This step only searches; a name
    // missing here is never added to the local map.
    const int local = m_LocalMap.Find(name);
    if (local != -1)
        return local;
    // An unknown name takes the next global index as an on-demand keyword. Without a global map
    // the result is -1, which a keyword set treats as never enabled.
    return m_GlobalMap != nullptr ? m_GlobalMap->Create(name, kShaderKeywordTypeRequest) : -1;
}

bool ShaderKeywordSpace::EnableKeyword(ShaderKeywordSet& set, const char* name)
{
    const int index = LookupIndex(name);
    // True is returned only if the set changed; an index outside the set and a keyword already on
    // both give false.
    if (!ShaderKeywordSet::IsValidIndex(index) || set.IsEnabled(index))
        return false;
    set.Enable(index);
    return true;
}

bool ShaderKeywordSpace::DisableKeyword(ShaderKeywordSet& set, const char* name)
{
    const int index = LookupIndex(name);
    // Also covers -1, for which IsEnabled is false.
    if (!set.IsEnabled(index))
        return false;
    set.Disable(index);
    return true;
}

bool ShaderKeywordSpace::IsKeywordEnabled(const ShaderKeywordSet& set, const char* name)
{
    return set.IsEnabled(LookupIndex(name));
}

const char* ShaderKeywordSpace::GetKeywordName(int index) const
{
    // The two ranges do not overlap, so an index below 256 finds nothing in the local map and
    // falls through to the global one.
    const char* name = m_LocalMap.GetName(index);
    if (name == nullptr && m_GlobalMap != nullptr)
        name = m_GlobalMap->GetName(index);
    if (name == nullptr)
        ErrorStringMsg("Requesting non existent keyword at index %d.", index);
    return name;
}

void ShaderKeywordSpace::GetKeywordNames(const ShaderKeywordSet& set, dynamic_array<core::string>& names) const
{
    names.clear();
    ShaderKeywordSet::Iterator bits(set);
    // An index without a name is logged by GetKeywordName and left out of the list.
    for (int index = bits.Next(); index != -1; index = bits.Next())
        if (const char* name = GetKeywordName(index))
            names.push_back(core::string(name));
    // Indices depend on creation order; sorting by name gives equal sets the same list. SPOT (0)
    // and DIRECTIONAL (1) come out as DIRECTIONAL, SPOT.
    std::sort(names.begin(), names.end());
}

void ShaderKeywordSpace::KeywordSetToString(const ShaderKeywordSet& set, core::string& text) const
{
    dynamic_array<core::string> names(kMemTempAlloc);
    GetKeywordNames(set, names);
    text.clear();
    // Single spaces go between names and none at the ends, a form ParseKeywordString can read
    // back; an empty set gives an empty text.
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i > 0)
            text += ' ';
        text += names[i];
    }
}

void ShaderKeywordSpace::ParseKeywordString(const char* text, ShaderKeywordSet& set)
{
    set.Reset();
    const size_t length = strlen(text);
    char stackBuffer[kKeywordParseStackLimit + 1];
    // The stack buffer holds 2000 bytes with the terminator: a text of 1998 characters stays on
    // the stack, one of 1999 goes to the heap.
    char* buffer =
        length < kKeywordParseStackLimit ? stackBuffer : static_cast<char*>(ZORVA_MALLOC(kMemTempAlloc, length + 1));
    memcpy(buffer, text, length + 1);
    for (size_t start = 0; start < length;)
    {
        size_t end = start;
        while (end < length && buffer[end] != ' ')
            ++end;
        // Leading, trailing or doubled spaces give empty pieces, which are skipped so that no
        // empty name gets registered.
        if (end > start)
        {
            // Cuts the piece in place, which is why the text was copied. In "FOG_EXP SPOT" the
            // first cut is at 7 and the next piece starts at 8; the last cut lands on the existing
            // terminator.
            buffer[end] = '\0';
            // Enable ignores -1, so without a global map a name that is not local is simply
            // dropped.
            set.Enable(LookupIndex(buffer + start));
        }
        start = end + 1;
    }
    if (buffer != stackBuffer)
        ZORVA_FREE(kMemTempAlloc, buffer);
}
