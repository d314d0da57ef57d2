#pragma once
// The saved properties of a material: texture environments, floats and colours, each keyed by property id
// and kept in the space the user set them in (colours of gamma properties stay gamma). This is what a
// material file stores; the runtime sheet a material draws with is built from a shader's defaults and these
// values. Stored as names, ordered by name; version 2 files keyed each entry by a "FastPropertyName" record.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

class ShaderPropertySheet;
class Texture;

struct ZorvaTexEnv
{
    PPtr<Texture> m_Texture;
    Vector2f m_Scale{1.0f, 1.0f};
    Vector2f m_Offset{0.0f, 0.0f};

    static const char* GetTypeString() { return "ZorvaTexEnv"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class ZorvaPropertySheet
{
public:
    template <class Value>
    using PropertyMap =
        std::map<int32_t, Value, std::less<int32_t>, stl_allocator<std::pair<const int32_t, Value>, kMemMaterialId>>;
    typedef PropertyMap<ZorvaTexEnv> TexEnvMap;
    typedef PropertyMap<float> FloatMap;
    typedef PropertyMap<ColorRGBAf> ColorMap;

    template <class Value> using SortedEntries = dynamic_array<std::pair<int32_t, Value>>;

    // Adds what the shader's default sheet has and the maps lack (floats and colours read back in gamma
    // space, textures empty with the default scale and offset); existing entries stay. True when anything
    // was added.
    bool AddNewShaderProperties(const ShaderPropertySheet& defaults);
    // Writes the saved values into the sheet for the properties it has of the matching kind; the rest stay
    // saved only.
    void AssignDefinedPropertiesTo(ShaderPropertySheet& sheet) const;
    // Adds the other sheet's entries that this one lacks.
    void MergeMissingFrom(const ZorvaPropertySheet& other);
    // The three maps as (id, value) vectors in byte-wise order of the property names.
    void ExportSorted(SortedEntries<ZorvaTexEnv>& texEnvs, SortedEntries<float>& floats,
                      SortedEntries<ColorRGBAf>& colors) const;
    void Clear();

    static const char* GetTypeString() { return "ZorvaPropertySheet"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;
};
