/*
 * Interns tag texts: RegisterTagText turns a text into a small integer through a case-insensitive
 * map, and GetShaderTagName goes back through an array indexed by that integer. Both containers
 * sit in one heap-allocated registry behind a read-write spin lock, and they grow together under
 * the write lock. InitializeShaderTags must publish the registry before a text can get a non-zero
 * id; it then fills the shadertag variables through the same registration path. CleanupShaderTags
 * detaches the registry, frees it and sets those variables back to 0.
 */
#include "Runtime/Shaders/ShaderTags.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>

namespace shadertag
{
// These stay 0 until InitializeShaderTags assigns them, so a comparison made earlier matches "no
// tag" instead of the intended tag.
ShaderTagID kLightMode;
ShaderTagID kShadowCaster;
ShaderTagID kShadowCollector;
ShaderTagID kVertex;
ShaderTagID kVertexLM;
ShaderTagID kVertexLMRGBM;
ShaderTagID kTrue;
ShaderTagID kQueue;
ShaderTagID kRequireOptions;
ShaderTagID kForceNoShadowCasting;
ShaderTagID kIgnoreProjector;
ShaderTagID kShadowSupport;
ShaderTagID kPassFlags;
ShaderTagID kRenderType;
ShaderTagID kDisableBatching;
ShaderTagID kLodFading;
ShaderTagID kRenderPipeline;
ShaderTagID kPassTypes[kShaderPassTypeCount];
} // namespace shadertag

namespace
{
// ASCII case folded; other bytes compare as they are.
struct TagTextLessNoCase
{
    static unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? (unsigned char)(c + 32) : c; }
    bool operator()(const char* a, const char* b) const
    {
        // The end-of-text test stops equal texts, for which the answer is false as std::map
        // requires. A prefix sorts first: "VERTEX" against "VertexLM" ends by comparing 0 with
        // 'l'.
        for (;; ++a, ++b)
        {
            const unsigned char ca = Fold((unsigned char)*a), cb = Fold((unsigned char)*b);
            if (ca != cb || ca == 0)
                return ca < cb;
        }
    }
};

typedef std::map<const char*, int32_t, TagTextLessNoCase,
                 stl_allocator<std::pair<const char* const, int32_t>, kMemShaderId>>
    TagTextMap;

// The map owns the text copies; the id array shares them (element i is the text of id i).
struct TagRegistry
{
    // Keys are compared through their pointers, so a text must stay allocated and unchanged while
    // its entry is in use.
    TagTextMap texts;
    dynamic_array<const char*> byID{kMemShader};
};

// Null before start-up and after shutdown; read and written under the lock, and tested again each
// time the lock is taken.
TagRegistry* s_TagRegistry = nullptr;
ReadWriteSpinLock s_TagRegistryLock;

const char* const kUnknownTagName = "<unknown tag>";

struct WellKnownTag
{
    ShaderTagID* destination;
    const char* text;
};

// Registered from top to bottom after id 0, so "LIGHTMODE" gets 1 and "RenderPipeline" 17; moving
// a row changes ids. The spelling here is the one GetShaderTagName returns.
const WellKnownTag kWellKnownTags[] = {
    {&shadertag::kLightMode, "LIGHTMODE"},
    {&shadertag::kShadowCaster, "SHADOWCASTER"},
    {&shadertag::kShadowCollector, "SHADOWCOLLECTOR"},
    {&shadertag::kVertex, "Vertex"},
    {&shadertag::kVertexLM, "VertexLM"},
    {&shadertag::kVertexLMRGBM, "VertexLMRGBM"},
    {&shadertag::kTrue, "true"},
    {&shadertag::kQueue, "QUEUE"},
    {&shadertag::kRequireOptions, "REQUIREOPTIONS"},
    {&shadertag::kForceNoShadowCasting, "FORCENOSHADOWCASTING"},
    {&shadertag::kIgnoreProjector, "IGNOREPROJECTOR"},
    {&shadertag::kShadowSupport, "SHADOWSUPPORT"},
    {&shadertag::kPassFlags, "PASSFLAGS"},
    {&shadertag::kRenderType, "RenderType"},
    {&shadertag::kDisableBatching, "DisableBatching"},
    {&shadertag::kLodFading, "LodFading"},
    {&shadertag::kRenderPipeline, "RenderPipeline"},
};

// Indexed by ShaderPassType, so the order must follow that enum. Texts already in the table above
// share its ids: "VERTEX" finds "Vertex" and gets 4, while "ALWAYS" is new and gets 18.
const char* const kPassTypeLightModes[kShaderPassTypeCount] = {
    "ALWAYS",     "VERTEX",      "VERTEXLM",      "VERTEXLMRGBM",  "FORWARDBASE",
    "FORWARDADD", "PREPASSBASE", "PREPASSFINAL",  "SHADOWCASTER",  "SHADOWCOLLECTOR",
    "DEFERRED",   "META",        "MOTIONVECTORS", "NEVEREXECUTED", "SRPDEFAULTUNLIT",
};

// Looks the text up under the read lock and takes the write lock only for a new one. The text must
// not be null; without a registry the answer is id 0.
ShaderTagID RegisterTagText(const char* text)
{
    if (text[0] == '\0')
        return ShaderTagID();
    {
        ReadWriteSpinLock::AutoReadLock lock(s_TagRegistryLock);
        if (s_TagRegistry == nullptr)
            return ShaderTagID();
        TagTextMap::const_iterator found = s_TagRegistry->texts.find(text);
        if (found != s_TagRegistry->texts.end())
            return ShaderTagID(found->second);
    }
    // The copy is made outside the lock; a thread that registered the text meanwhile wins.
    const size_t length = strlen(text);
    char* copy = static_cast<char*>(ZORVA_MALLOC(kMemShader, length + 1));
    memcpy(copy, text, length + 1);
    ReadWriteSpinLock::AutoWriteLock lock(s_TagRegistryLock);
    // The registry may have been detached between the two locks, so the earlier test no longer
    // holds.
    if (s_TagRegistry == nullptr)
    {
        ZORVA_FREE(kMemShader, copy);
        return ShaderTagID();
    }
    // The next id is the array's current length. It is used up only when the insertion succeeds,
    // which keeps ids dense and byID[id] in step with the map.
    const int32_t id = (int32_t)s_TagRegistry->byID.size();
    std::pair<TagTextMap::iterator, bool> inserted = s_TagRegistry->texts.insert(TagTextMap::value_type(copy, id));
    if (!inserted.second)
    {
        ZORVA_FREE(kMemShader, copy);
        return ShaderTagID(inserted.first->second);
    }
    s_TagRegistry->byID.push_back(copy);
    return ShaderTagID(id);
}

void StartShaderKeywordAndTagTables(void*)
{
    InitShaderKeywords();
    InitializeShaderTags();
}

void StopShaderKeywordAndTagTables(void*)
{
    // Teardown runs in the reverse order of start-up.
    CleanupShaderTags();
    CleanupShaderKeywords();
}

// Before the property names (order 0), which the keyword and tag tables do not use.
RuntimeInitCallbackRegistration s_ShaderKeywordAndTagTables(&StartShaderKeywordAndTagTables,
                                                            &StopShaderKeywordAndTagTables, -1);
} // namespace

ShaderTagID GetShaderTagID(const char* text)
{
    return RegisterTagText(text);
}

ShaderTagID GetShaderTagID(const core::string& text)
{
    return RegisterTagText(text.c_str());
}

core::string GetShaderTagName(ShaderTagID id)
{
    // Answered before the table is read, since element 0 holds "<invalid>" rather than the empty
    // text.
    if (id.id == 0)
        return core::string();
    ReadWriteSpinLock::AutoReadLock lock(s_TagRegistryLock);
    if (s_TagRegistry == nullptr || id.id < 0 || (size_t)id.id >= s_TagRegistry->byID.size())
        return core::string(kUnknownTagName);
    // The string is built while the read lock is held, so CleanupShaderTags cannot free the text
    // during the copy.
    return core::string(s_TagRegistry->byID[(size_t)id.id]);
}

int32_t GetPassTypeFromTags(int32_t defaultPassType, const ShaderTagMap& tags)
{
    ShaderTagMap::const_iterator lightMode = tags.find(shadertag::kLightMode);
    if (lightMode == tags.end())
        return defaultPassType;
    // Compares ids, not texts: a "ForwardBase" value has the same id as "FORWARDBASE" and gives
    // index 4.
    for (int32_t type = 0; type < kShaderPassTypeCount; ++type)
        if (shadertag::kPassTypes[type] == lightMode->second)
            return type;
    return kPassNeverExecuted;
}

void InitializeShaderTags()
{
    {
        ReadWriteSpinLock::AutoReadLock lock(s_TagRegistryLock);
        if (s_TagRegistry != nullptr)
            return;
    }
    TagRegistry* registry = ZORVA_NEW(TagRegistry, kMemShader)();
    // "<invalid>" takes id 0, the id of the empty text.
    const char* invalid = "<invalid>";
    const size_t length = strlen(invalid);
    char* copy = static_cast<char*>(ZORVA_MALLOC(kMemShader, length + 1));
    memcpy(copy, invalid, length + 1);
    registry->texts.insert(TagTextMap::value_type(copy, 0));
    registry->byID.push_back(copy);
    {
        // Published before the loops below because RegisterTagText needs a registry; the lock is
        // released first because that function takes it itself.
        ReadWriteSpinLock::AutoWriteLock lock(s_TagRegistryLock);
        s_TagRegistry = registry;
    }

    for (const WellKnownTag& tag : kWellKnownTags)
        *tag.destination = RegisterTagText(tag.text);
    for (int type = 0; type < kShaderPassTypeCount; ++type)
        shadertag::kPassTypes[type] = RegisterTagText(kPassTypeLightModes[type]);
}

void CleanupShaderTags()
{
    TagRegistry* registry;
    {
        // Once the pointer is null under the write lock, no other thread can reach the registry,
        // so the freeing can happen outside the lock.
        ReadWriteSpinLock::AutoWriteLock lock(s_TagRegistryLock);
        registry = s_TagRegistry;
        s_TagRegistry = nullptr;
    }
    if (registry == nullptr)
        return;
    // Each text is freed once, through the map; byID holds the same pointers and must not free
    // them again.
    for (TagTextMap::value_type& entry : registry->texts)
        ZORVA_FREE(kMemShader, const_cast<char*>(entry.first));
    ZORVA_DELETE(registry, kMemShader);
    for (const WellKnownTag& tag : kWellKnownTags)
        *tag.destination = ShaderTagID();
    for (ShaderTagID& id : shadertag::kPassTypes)
        id = ShaderTagID();
}
