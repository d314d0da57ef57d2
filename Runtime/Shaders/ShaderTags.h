#pragma once
// Shader tags ("LIGHTMODE" = "FORWARDBASE" and the like) are compared as ids: every tag name and value text
// is registered once in a process-wide table, without regard to ASCII case, and keeps its id until shutdown.
// Ids are dense from 0 ("no tag") in order of first registration; the engine's well-known tags and the
// light-mode values of the pass types are registered first, so their ids are fixed. Any thread may ask.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <functional>
#include <map>

struct ShaderTagID
{
    int32_t id = 0;

    constexpr ShaderTagID() = default;
    constexpr explicit ShaderTagID(int32_t value) : id(value) {}
    bool IsValid() const { return id != 0; }
    bool operator==(const ShaderTagID& other) const { return id == other.id; }
    bool operator!=(const ShaderTagID& other) const { return id != other.id; }
    bool operator<(const ShaderTagID& other) const { return id < other.id; }
};

// Tag-name id to tag-value id, in ascending order of the name id.
typedef std::map<ShaderTagID, ShaderTagID, std::less<ShaderTagID>,
                 stl_allocator<std::pair<const ShaderTagID, ShaderTagID>, kMemShaderId>>
    ShaderTagMap;

// Pass types, indexed by the light-mode value that selects them.
enum ShaderPassType : int32_t
{
    kPassAlways = 0,
    kPassVertex = 1,
    kPassVertexLM = 2,
    kPassVertexLMRGBM = 3,
    kPassForwardBase = 4,
    kPassForwardAdd = 5,
    kPassPrepassBase = 6,
    kPassPrepassFinal = 7,
    kPassShadowCaster = 8,
    kPassShadowCollector = 9,
    kPassDeferred = 10,
    kPassMeta = 11,
    kPassMotionVectors = 12,
    kPassNeverExecuted = 13,
    kPassSrpDefaultUnlit = 14,
    kShaderPassTypeCount = 15,
};

// The well-known ids, 0 before start-up.
namespace shadertag
{
extern ShaderTagID kLightMode;
extern ShaderTagID kShadowCaster;
extern ShaderTagID kShadowCollector;
extern ShaderTagID kVertex;
extern ShaderTagID kVertexLM;
extern ShaderTagID kVertexLMRGBM;
extern ShaderTagID kTrue;
extern ShaderTagID kQueue;
extern ShaderTagID kRequireOptions;
extern ShaderTagID kForceNoShadowCasting;
extern ShaderTagID kIgnoreProjector;
extern ShaderTagID kShadowSupport;
extern ShaderTagID kPassFlags;
extern ShaderTagID kRenderType;
extern ShaderTagID kDisableBatching;
extern ShaderTagID kLodFading;
extern ShaderTagID kRenderPipeline;
// The light-mode value id of each pass type.
extern ShaderTagID kPassTypes[kShaderPassTypeCount];
} // namespace shadertag

// The id of a text, registered when new; the empty text is 0 and is never registered.
ShaderTagID GetShaderTagID(const char* text);
ShaderTagID GetShaderTagID(const core::string& text);
// The text first registered for the id; 0 gives the empty text, an id never handed out "<unknown tag>".
core::string GetShaderTagName(ShaderTagID id);

// The pass type whose light-mode value the tags' "LIGHTMODE" holds: the default without that tag,
// kPassNeverExecuted for a value no pass type has.
int32_t GetPassTypeFromTags(int32_t defaultPassType, const ShaderTagMap& tags);

// Start-up, right after the built-in keywords, and shutdown of the table.
void InitializeShaderTags();
void CleanupShaderTags();
