#pragma once
// The process-wide table of property, keyword and tag ids through which terrain splat materials are set
// up: per-layer names ("_Splat%d" and the rest), one control map per four layers, and the layer-count
// keywords. The table only grows, as splat shaders ask for more layers.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct SplatMaterialProperties
{
    explicit SplatMaterialProperties();

    int32_t control;
    dynamic_array<int32_t> controls;
    dynamic_array<int32_t> splats;
    dynamic_array<int32_t> normals;
    dynamic_array<int32_t> masks;
    dynamic_array<int32_t> speculars;
    dynamic_array<int32_t> metallics;
    dynamic_array<int32_t> smoothnesses;
    dynamic_array<int32_t> normalScales;
    dynamic_array<int32_t> diffuseRemapOffsets;
    dynamic_array<int32_t> diffuseRemapScales;
    dynamic_array<int32_t> maskMapRemapOffsets;
    dynamic_array<int32_t> maskMapRemapScales;
    int32_t dstBlend;
    // Entry j switches on 4 * (j + 1) layers; -1 for the first four, which need no keyword.
    dynamic_array<int32_t> layerCountKeywords;
    int32_t normalMapKeyword;
    int32_t maskMapKeyword;
    // "SplatCount", "Name", "Format", "Size".
    int32_t tags[4];
};

// A shader may ask for at most this many layers.
constexpr uint32_t kMaxSplatLayers = 256;

// Null before start-up and after shutdown.
SplatMaterialProperties* GetSplatMaterialProperties();

// Reads a splat shader's "SplatCount" tag value (0 or less: no tag) and makes the table hold that many
// layers; returns the layer count to use.
uint32_t EnsureSplatLayerProperties(int32_t splatCountValueId, const char* shaderName);
