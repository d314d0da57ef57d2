#include "Modules/Terrain/Public/SplatMaterials.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

namespace
{
SplatMaterialProperties* s_SplatProperties = nullptr;

int32_t PropertyID(const char* name) { return FastPropertyName(name).index; }
int32_t GlobalKeyword(const char* name) { return GetShaderGlobalKeywordMap()->Create(name); }

void CreateSplatMaterialProperties(void*) { s_SplatProperties = ZORVA_NEW(SplatMaterialProperties, kMemTerrain)(); }

void DestroySplatMaterialProperties(void*)
{
    ZORVA_DELETE(s_SplatProperties, kMemTerrain);
    s_SplatProperties = nullptr;
}

// After the property names and the keyword and tag tables.
RuntimeInitCallbackRegistration s_SplatPropertiesRegistration(&CreateSplatMaterialProperties,
                                                              &DestroySplatMaterialProperties, 1);

// Decimal with leading blanks and one sign; negative reads as 0; large values saturate.
uint32_t ReadSplatCount(const char* text)
{
    while (*text == ' ' || (*text >= 9 && *text <= 13))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    uint64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = std::min<uint64_t>(value * 10 + (*text - '0'), 0xFFFFFFFFu);
    return negative ? 0 : static_cast<uint32_t>(value);
}

void AppendLayer(dynamic_array<int32_t>& ids, const char* format, uint32_t i)
{
    ids.push_back(PropertyID(Format(format, i).c_str()));
}
} // namespace

SplatMaterialProperties::SplatMaterialProperties()
    : controls(kMemTerrain), splats(kMemTerrain), normals(kMemTerrain), masks(kMemTerrain), speculars(kMemTerrain),
      metallics(kMemTerrain), smoothnesses(kMemTerrain), normalScales(kMemTerrain), diffuseRemapOffsets(kMemTerrain),
      diffuseRemapScales(kMemTerrain), maskMapRemapOffsets(kMemTerrain), maskMapRemapScales(kMemTerrain),
      layerCountKeywords(kMemTerrain)
{
    control = PropertyID("_Control");
    dstBlend = PropertyID("_DstBlend");
    normalMapKeyword = GlobalKeyword("_NORMALMAP");
    maskMapKeyword = GlobalKeyword("_MASKMAP");
    const char* const tagNames[4] = {"SplatCount", "Name", "Format", "Size"};
    for (int i = 0; i < 4; ++i)
        tags[i] = GetShaderTagID(tagNames[i]).id;
}

SplatMaterialProperties* GetSplatMaterialProperties() { return s_SplatProperties; }

uint32_t EnsureSplatLayerProperties(int32_t splatCountValueId, const char* shaderName)
{
    uint32_t count = 4;
    if (splatCountValueId > 0)
    {
        const core::string text = GetShaderTagName(ShaderTagID(splatCountValueId));
        const uint32_t stored = ReadSplatCount(text.c_str());
        count = stored;
        if (stored == 0)
            count = 4;
        else if (stored % 4 != 0)
            count = stored > kMaxSplatLayers ? kMaxSplatLayers : (stored + 3) / 4 * 4;
        // A shader cannot make the table grow without bound.
        if (count > kMaxSplatLayers)
            count = kMaxSplatLayers;
        if (count != stored)
            WarningStringMsg("Invalid SplatCount value '%s' in shader '%s': Use '%d' instead.", text.c_str(),
                             shaderName, static_cast<int>(count));
    }

    SplatMaterialProperties* table = s_SplatProperties;
    if (!table)
        return count;
    dynamic_array<int32_t>* const layers[11] = {
        &table->splats,           &table->normals,           &table->masks,
        &table->speculars,        &table->metallics,         &table->smoothnesses,
        &table->normalScales,     &table->diffuseRemapOffsets, &table->diffuseRemapScales,
        &table->maskMapRemapOffsets, &table->maskMapRemapScales};
    const char* const formats[11] = {"_Splat%u",           "_Normal%u",           "_Mask%u",
                                     "_Specular%u",        "_Metallic%u",         "_Smoothness%u",
                                     "_NormalScale%u",     "_DiffuseRemapOffset%u", "_DiffuseRemapScale%u",
                                     "_MaskMapRemapOffset%u", "_MaskMapRemapScale%u"};
    for (dynamic_array<int32_t>* ids : layers)
        ids->reserve(count);
    for (uint32_t i = static_cast<uint32_t>(table->splats.size()); i < count; ++i)
        for (int k = 0; k < 11; ++k)
            AppendLayer(*layers[k], formats[k], i);
    for (uint32_t j = static_cast<uint32_t>(table->controls.size()); j < count / 4; ++j)
    {
        AppendLayer(table->controls, "_Control%u", j);
        table->layerCountKeywords.push_back(
            j == 0 ? -1 : GlobalKeyword(Format("_TERRAIN_%u_LAYERS", 4 * (j + 1)).c_str()));
    }
    return count;
}
