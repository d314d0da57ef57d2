#pragma once
// Shader keywords by name: the process-wide global keyword map with the engine's 33 built-in keywords at
// fixed indices, and the keyword space of one shader (the global map plus the shader's own local map),
// through which names are switched on and off in keyword sets, listed and parsed.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Utilities/dynamic_array.h"

// The built-in keywords, by their fixed index.
enum BuiltinShaderKeyword : int32_t
{
    kKeywordSpot = 0,
    kKeywordDirectional = 1,
    kKeywordDirectionalCookie = 2,
    kKeywordPoint = 3,
    kKeywordPointCookie = 4,
    kKeywordShadowsDepth = 5,
    kKeywordShadowsScreen = 6,
    kKeywordShadowsCube = 7,
    kKeywordShadowsSoft = 8,
    kKeywordShadowsSplitSpheres = 9,
    kKeywordShadowsSingleCascade = 10,
    kKeywordLightmapOn = 11,
    kKeywordDirLightmapCombined = 12,
    kKeywordDynamicLightmapOn = 13,
    kKeywordLightmapShadowMixing = 14,
    kKeywordShadowsShadowmask = 15,
    kKeywordLightProbeSH = 16,
    kKeywordFogLinear = 17,
    kKeywordFogExp = 18,
    kKeywordFogExp2 = 19,
    kKeywordEmission = 20,
    kKeywordVertexLightOn = 21,
    kKeywordSoftParticlesOn = 22,
    kKeywordHDROn = 23,
    kKeywordLODFadeCrossfade = 24,
    kKeywordInstancingOn = 25,
    kKeywordProceduralInstancingOn = 26,
    kKeywordSinglePassStereo = 27,
    kKeywordETC1ExternalAlpha = 28,
    kKeywordStereoInstancingOn = 29,
    kKeywordStereoMultiviewOn = 30,
    kKeywordStereoCubemapRenderOn = 31,
    kKeywordEditorVisualization = 32,
    kBuiltinShaderKeywordCount = 33,
};

// The first local index and the size of a shader's local range.
constexpr int kShaderLocalKeywordBegin = ShaderKeywordSet::kMaxGlobalKeywords;
constexpr int kShaderLocalKeywordCount = ShaderKeywordSet::kMaxKeywords - ShaderKeywordSet::kMaxGlobalKeywords;

// Null before start-up and after clean-up.
ShaderGlobalKeywordMap* GetShaderGlobalKeywordMap();
// Creates the global map and registers the built-in keywords; the clean-up destroys it.
void InitShaderKeywords();
void CleanupShaderKeywords();

class ShaderKeywordSpace
{
public:
    explicit ShaderKeywordSpace(ShaderGlobalKeywordMap* globalMap);
    ShaderKeywordSpace(const ShaderKeywordSpace&) = delete;
    ShaderKeywordSpace& operator=(const ShaderKeywordSpace&) = delete;

    ShaderGlobalKeywordMap* GetGlobalMap() const { return m_GlobalMap; }
    ShaderLocalKeywordMap& GetLocalMap() { return m_LocalMap; }
    const ShaderLocalKeywordMap& GetLocalMap() const { return m_LocalMap; }

    // The index of a name: the local one, else the global one (added to the global map when new).
    int LookupIndex(const char* name);

    // True when the bit changed.
    bool EnableKeyword(ShaderKeywordSet& set, const char* name);
    bool DisableKeyword(ShaderKeywordSet& set, const char* name);
    bool IsKeywordEnabled(const ShaderKeywordSet& set, const char* name);

    // The local name, else the global one; an index neither map knows is reported and gives null.
    const char* GetKeywordName(int index) const;
    // The names of the set's keywords, sorted.
    void GetKeywordNames(const ShaderKeywordSet& set, dynamic_array<core::string>& names) const;
    // The sorted names joined with single spaces.
    void KeywordSetToString(const ShaderKeywordSet& set, core::string& text) const;
    // Clears the set and enables every space-separated name of the text.
    void ParseKeywordString(const char* text, ShaderKeywordSet& set);

private:
    ShaderGlobalKeywordMap* m_GlobalMap;
    ShaderLocalKeywordMap m_LocalMap;
};
