/*
 * Maps built-in shader parameter names to small fixed indices and back, using four separate
 * tables. Create fills each table from its list of canonical names, adds aliases and array names
 * that point at existing indices where there are any, and sorts the rows by name so that a lookup
 * can use binary search. Finding a name needs those tables and answers false while they do not
 * exist; turning an index into a name reads the constant lists directly. The order of the lists is
 * a contract, because aliases, array rows and the enums of the value block refer to entries by
 * number.
 */
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstring>

namespace
{
// The index of a name is its position.
const char* const kDrawMatrixNames[kBuiltinDrawMatrixCount] = {
    "zorva_ObjectToWorld", "zorva_WorldToObject",       "zorva_MatrixV",
    "zorva_MatrixInvV",    "glstate_matrix_projection", "zorva_MatrixVP",
};
// BuiltinDeviceVector, kVectorParamAliases and kVectorArrays repeat these positions as plain
// numbers, so inserting a name in the middle shifts every later entry and means updating all
// three. For example, zorva_CameraWorldClipPlanes0 sits at 90 and zorva_StereoEyeIndex at 114. A
// list shorter than the count still compiles and leaves null names at the end, which the strcmp in
// Sort cannot take.
const char* const kVectorParamNames[kBuiltinVectorParamCount] = {
    "zorva_LightColor0",
    "zorva_LightColor1",
    "zorva_LightColor2",
    "zorva_LightColor3",
    "zorva_LightColor4",
    "zorva_LightColor5",
    "zorva_LightColor6",
    "zorva_LightColor7",
    "zorva_LightPosition0",
    "zorva_LightPosition1",
    "zorva_LightPosition2",
    "zorva_LightPosition3",
    "zorva_LightPosition4",
    "zorva_LightPosition5",
    "zorva_LightPosition6",
    "zorva_LightPosition7",
    "zorva_SpotDirection0",
    "zorva_SpotDirection1",
    "zorva_SpotDirection2",
    "zorva_SpotDirection3",
    "zorva_SpotDirection4",
    "zorva_SpotDirection5",
    "zorva_SpotDirection6",
    "zorva_SpotDirection7",
    "zorva_LightAtten0",
    "zorva_LightAtten1",
    "zorva_LightAtten2",
    "zorva_LightAtten3",
    "zorva_LightAtten4",
    "zorva_LightAtten5",
    "zorva_LightAtten6",
    "zorva_LightAtten7",
    "zorva_VertexLightParams",
    "glstate_lightmodel_ambient",
    "_WorldSpaceLightPos0",
    "_LightColor0",
    "_WorldSpaceCameraPos",
    "zorva_WorldTransformParams",
    "_ProjectionParams",
    "_ScreenParams",
    "_ZBufferParams",
    "zorva_OrthoParams",
    "_LightPositionRange",
    "_LightProjectionParams",
    "zorva_Ambient",
    "zorva_LightmapFade",
    "zorva_OcclusionMaskSelector",
    "zorva_ProbesOcclusion",
    "_ShadowOffsets0",
    "_ShadowOffsets1",
    "_ShadowOffsets2",
    "_ShadowOffsets3",
    "_LightShadowData",
    "zorva_LightShadowBias",
    "_LightSplitsNear",
    "_LightSplitsFar",
    "zorva_ShadowSplitSpheres0",
    "zorva_ShadowSplitSpheres1",
    "zorva_ShadowSplitSpheres2",
    "zorva_ShadowSplitSpheres3",
    "zorva_ShadowSplitSqRadii",
    "zorva_ShadowCascadeScales",
    "zorva_ShadowFadeCenterAndType",
    "zorva_ShadowColor",
    "zorva_LODFade",
    "zorva_RenderingLayer",
    "zorva_LightmapST",
    "zorva_DynamicLightmapST",
    "zorva_SHAr",
    "zorva_SHAg",
    "zorva_SHAb",
    "zorva_SHBr",
    "zorva_SHBg",
    "zorva_SHBb",
    "zorva_SHC",
    "_Time",
    "_LastTime",
    "_SinTime",
    "_CosTime",
    "_PiTime",
    "zorva_DeltaTime",
    "zorva_4LightPosX0",
    "zorva_4LightPosY0",
    "zorva_4LightPosZ0",
    "zorva_4LightAtten0",
    "zorva_FogStart",
    "zorva_FogEnd",
    "zorva_FogDensity",
    "zorva_FogColor",
    "zorva_FogParams",
    "zorva_CameraWorldClipPlanes0",
    "zorva_CameraWorldClipPlanes1",
    "zorva_CameraWorldClipPlanes2",
    "zorva_CameraWorldClipPlanes3",
    "zorva_CameraWorldClipPlanes4",
    "zorva_CameraWorldClipPlanes5",
    "zorva_AmbientSky",
    "zorva_AmbientEquator",
    "zorva_AmbientGround",
    "zorva_IndirectSpecColor",
    "zorva_SpecCube0_HDR",
    "zorva_SpecCube0_BoxMax",
    "zorva_SpecCube0_BoxMin",
    "zorva_SpecCube0_ProbePosition",
    "zorva_SpecCube1_HDR",
    "zorva_SpecCube1_BoxMax",
    "zorva_SpecCube1_BoxMin",
    "zorva_SpecCube1_ProbePosition",
    "zorva_BillboardNormal",
    "zorva_BillboardTangent",
    "zorva_BillboardCameraParams",
    "zorva_ProbeVolumeMin",
    "zorva_ProbeVolumeSizeInv",
    "zorva_ProbeVolumeParams",
    "zorva_StereoEyeIndex",
    "zorva_LightData",
    "zorva_LightIndices0",
    "zorva_LightIndices1",
    "zorva_ReflectionProbeData",
    "zorva_MotionVectorsParams",
    "zorva_HalfStereoSeparation",
};
// BuiltinDeviceMatrix names positions 0 to 3 and 15. The same name may have another index in
// another table: glstate_matrix_projection is 0 here but 4 in kDrawMatrixNames, so an index means
// nothing without its table.
const char* const kMatrixParamNames[kBuiltinMatrixParamCount] = {
    "glstate_matrix_projection",
    "zorva_MatrixV",
    "zorva_MatrixInvV",
    "zorva_MatrixVP",
    "zorva_WorldToCamera",
    "zorva_CameraToWorld",
    "zorva_WorldToShadow0",
    "zorva_WorldToShadow1",
    "zorva_WorldToShadow2",
    "zorva_WorldToShadow3",
    "zorva_LightmapMatrix",
    "zorva_Projector",
    "zorva_ProjectorDistance",
    "zorva_ProjectorClip",
    "zorva_GUIClipTextureMatrix",
    "zorva_WorldToLight",
    "zorva_CameraProjection",
    "zorva_CameraInvProjection",
    "zorva_ProbeVolumeWorldToObject",
    "zorva_MatrixPreviousM",
    "zorva_MatrixPreviousMI",
};
// The two spellings of a colour are entries of their own, not aliases: gray is 3 and grey is 4, so
// each index gives back the spelling that was looked up.
const char* const kTexEnvNames[kBuiltinTexEnvCount] = {
    "white",
    "black",
    "red",
    "gray",
    "grey",
    "linearGray",
    "linearGrey",
    "grayscaleRamp",
    "greyscaleRamp",
    "bump",
    "blackCube",
    "lightmap",
    "zorva_Lightmap",
    "zorva_LightmapInd",
    "zorva_ShadowMask",
    "zorva_DynamicLightmap",
    "zorva_DynamicDirectionality",
    "zorva_DynamicNormal",
    "_DitherMaskLOD",
    "_DitherMaskLOD2D",
    "zorva_RandomRotation16",
    "zorva_NHxRoughness",
    "zorva_SpecCube0",
    "zorva_SpecCube1",
    "zorva_ProbeVolumeSH",
};

// A row of a lookup table. It keeps only the pointer, so the text must outlive the table, as the
// string literals here do.
struct NameIndex
{
    const char* name;
    int32_t index;
};

// Older names of existing entries.
const NameIndex kDrawMatrixAliases[] = {
    {"_Object2World", 0},
    {"_World2Object", 1},
};
// An alias shares the index of its canonical name and cannot be recovered from it:
// glstate_light2_position finds 10, and the name at 10 is zorva_LightPosition2.
const NameIndex kVectorParamAliases[] = {
    {"glstate_light0_diffuse", 0},        {"glstate_light1_diffuse", 1},        {"glstate_light2_diffuse", 2},
    {"glstate_light3_diffuse", 3},        {"glstate_light0_position", 8},       {"glstate_light1_position", 9},
    {"glstate_light2_position", 10},      {"glstate_light3_position", 11},      {"glstate_light0_attenuation", 24},
    {"glstate_light1_attenuation", 25},   {"glstate_light2_attenuation", 26},   {"glstate_light3_attenuation", 27},
    {"glstate_light0_spotDirection", 16}, {"glstate_light1_spotDirection", 17}, {"glstate_light2_spotDirection", 18},
    {"glstate_light3_spotDirection", 19},
};
// The forms without a digit mean the first element, so _World2Shadow and _World2Shadow0 both find
// 6 and cannot be told apart afterwards.
const NameIndex kMatrixParamAliases[] = {
    {"_World2Shadow", 6},          {"_World2Shadow0", 6},      {"_World2Shadow1", 7},      {"_World2Shadow2", 8},
    {"_World2Shadow3", 9},         {"zorva_World2Shadow", 6},  {"zorva_World2Shadow0", 6}, {"zorva_World2Shadow1", 7},
    {"zorva_World2Shadow2", 8},    {"zorva_World2Shadow3", 9}, {"_WorldToCamera", 4},      {"_CameraToWorld", 5},
    {"_GUIClipTextureMatrix", 14}, {"_LightMatrix0", 15},      {"_Projector", 11},         {"_ProjectorDistance", 12},
    {"_ProjectorClip", 13},
};

// Describes a run of consecutive entries in a name list that can also be addressed as one array by
// a name without a digit.
struct ArrayName
{
    const char* name;
    int32_t firstIndex;
    uint16_t elements;
};

// Each run must match the numbered names in kVectorParamNames: zorva_LightIndices starts at 116
// with 2 elements and so covers 116 and 117.
const ArrayName kVectorArrays[] = {
    {"zorva_LightColor", 0, 8},
    {"zorva_LightPosition", 8, 8},
    {"zorva_SpotDirection", 16, 8},
    {"zorva_LightAtten", 24, 8},
    {"_ShadowOffsets", 48, 4},
    {"zorva_ShadowSplitSpheres", 56, 4},
    {"zorva_CameraWorldClipPlanes", 90, 6},
    {"zorva_LightIndices", 116, 2},
};
const ArrayName kMatrixArrays[] = {
    {"zorva_WorldToShadow", 6, 4},
};

struct LookupTable
{
    dynamic_array<NameIndex> entries{kMemDynamicArray};
    // Indexed by parameter index, not by row of entries, so sorting the rows does not disturb it.
    // It stays empty for the tables that have no arrays.
    dynamic_array<uint16_t> arraySizes{kMemDynamicArray};

    // Has to run before AddArrays, and with withArraySizes set, because AddArrays writes into the
    // sizes made here. Every index starts as a single element.
    template <size_t N> void SetNames(const char* const (&names)[N], bool withArraySizes)
    {
        for (size_t i = 0; i < N; ++i)
            entries.push_back(NameIndex{names[i], (int32_t)i});
        if (withArraySizes)
            arraySizes.resize_initialized(N, 1);
    }
    template <size_t N> void AddAliases(const NameIndex (&aliases)[N])
    {
        for (const NameIndex& alias : aliases)
            entries.push_back(alias);
    }
    template <size_t N> void AddArrays(const ArrayName (&arrays)[N])
    {
        for (const ArrayName& array : arrays)
        {
            entries.push_back(NameIndex{array.name, array.firstIndex});
            // Only the first element carries the length: zorva_LightPosition sets the size at 8 to
            // 8, while 9 to 15 stay 1.
            arraySizes[array.firstIndex] = array.elements;
        }
    }
    // Must follow the last added row, since Find relies on the order. The sort is not stable, so a
    // name entered twice in one table with different indices would find either of them.
    void Sort()
    {
        std::sort(entries.begin(), entries.end(),
                  [](const NameIndex& a, const NameIndex& b) { return strcmp(a.name, b.name) < 0; });
    }
    bool Find(const char* name, int32_t& index) const
    {
        // The comparison must be the same byte-wise strcmp as in Sort. The search yields the first
        // row not less than the name, which may be the end or merely a neighbour, hence the
        // equality test below. Matching is case-sensitive.
        const NameIndex* found =
            std::lower_bound(entries.begin(), entries.end(), name,
                             [](const NameIndex& entry, const char* text) { return strcmp(entry.name, text) < 0; });
        if (found == entries.end() || strcmp(found->name, name) != 0)
            return false;
        index = found->index;
        return true;
    }
};

struct BuiltinTables
{
    LookupTable drawMatrices;
    LookupTable vectors;
    LookupTable matrices;
    LookupTable textures;
};

// Null before Create and after Destroy. It is a plain pointer, so creation and destruction must
// not overlap with lookups on other threads.
BuiltinTables* s_Tables = nullptr;

// The pointer to member selects the table only after the null test, so a lookup without tables
// returns false and leaves index alone.
bool FindIn(LookupTable BuiltinTables::*table, const char* name, int32_t& index)
{
    return s_Tables != nullptr && (s_Tables->*table).Find(name, index);
}

template <size_t N> const char* NameAt(const char* const (&names)[N], int32_t index)
{
    // The cast covers both bounds with one comparison: -1 becomes 4294967295, which is not below
    // N.
    return (uint32_t)index < N ? names[index] : "<noninit>";
}
} // namespace

void BuiltinShaderParamNames::Create()
{
    if (s_Tables != nullptr)
        return;
    BuiltinTables* tables = ZORVA_NEW(BuiltinTables, kMemShader)();

    tables->drawMatrices.SetNames(kDrawMatrixNames, false);
    tables->drawMatrices.AddAliases(kDrawMatrixAliases);
    tables->drawMatrices.Sort();

    tables->vectors.SetNames(kVectorParamNames, true);
    tables->vectors.AddAliases(kVectorParamAliases);
    tables->vectors.AddArrays(kVectorArrays);
    tables->vectors.Sort();

    tables->matrices.SetNames(kMatrixParamNames, true);
    tables->matrices.AddAliases(kMatrixParamAliases);
    tables->matrices.AddArrays(kMatrixArrays);
    tables->matrices.Sort();

    tables->textures.SetNames(kTexEnvNames, false);
    tables->textures.Sort();
    // Published last, so that s_Tables never points at tables that are half filled or unsorted.
    s_Tables = tables;
}

void BuiltinShaderParamNames::Destroy()
{
    if (s_Tables == nullptr)
        return;
    // The label has to match the one given to ZORVA_NEW in Create. Clearing the pointer afterwards
    // lets Create build the tables again.
    ZORVA_DELETE(s_Tables, kMemShader);
    s_Tables = nullptr;
}

bool BuiltinShaderParamNames::Exists()
{
    return s_Tables != nullptr;
}

bool FindBuiltinDrawMatrix(const char* name, int32_t& index)
{
    return FindIn(&BuiltinTables::drawMatrices, name, index);
}

bool FindBuiltinVectorParam(const char* name, int32_t& index)
{
    return FindIn(&BuiltinTables::vectors, name, index);
}

bool FindBuiltinMatrixParam(const char* name, int32_t& index)
{
    return FindIn(&BuiltinTables::matrices, name, index);
}

bool FindBuiltinTexEnvParam(const char* name, int32_t& index)
{
    return FindIn(&BuiltinTables::textures, name, index);
}

const char* GetBuiltinDrawMatrixName(int32_t index)
{
    return NameAt(kDrawMatrixNames, index);
}

const char* GetBuiltinVectorParamName(int32_t index)
{
    return NameAt(kVectorParamNames, index);
}

const char* GetBuiltinMatrixParamName(int32_t index)
{
    return NameAt(kMatrixParamNames, index);
}

const char* GetBuiltinTexEnvName(int32_t index)
{
    return NameAt(kTexEnvNames, index);
}

uint16_t GetBuiltinVectorArraySize(int32_t index)
{
    // Unlike the name getters this reads the built tables without a null test, so Create must have
    // run. Index 48 gives 4 for _ShadowOffsets; index 49 gives 1.
    return s_Tables->vectors.arraySizes[index];
}

uint16_t GetBuiltinMatrixArraySize(int32_t index)
{
    return s_Tables->matrices.arraySizes[index];
}
