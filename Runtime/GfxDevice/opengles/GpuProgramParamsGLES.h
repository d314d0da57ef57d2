#pragma once
// Reflection of a linked GLSL program into the engine's parameter layout: where every shader property goes
// (a uniform location, or an offset in a uniform block), of which type and shape, which texture unit each
// sampler uses. Understands the conventions of cross-compiled GLSL: vectorised matrices ("hlslcc_mtx"),
// depth-compare samplers ("hlslcc_zcmp"), the instancing block ("ZorvaInstancing") and struct arrays in
// uniform blocks. Programs with instancing variants keep uniform indices so that each new variant finds
// the same parameters again.

#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <cstdint>
#include <vector>

class ApiGLES;

struct UniformIndexTable
{
    // GL uniform index of every default-block value parameter, in the layout's order.
    std::vector<uint32_t> values;
    // Per built-in matrix slot: its uniform index (0xFFFFFFFF when absent).
    uint32_t builtinMatrices[6] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // Sampler uniforms in unit order.
    std::vector<uint32_t> samplers;
};

// Locations of one program variant, parallel to the layout's default values and built-in slots.
struct VariantLocationsGLES
{
    std::vector<int32_t> values;
    int32_t builtinMatrices[6] = {-1, -1, -1, -1, -1, -1};
};

// Fills `parameters` from the linked program, which must be in use (samplers get their units). Plain
// property ids go to the name list.
void BuildProgramParameters(ApiGLES& api, uint32_t program, GpuProgramParameters& parameters,
                            dynamic_array<int32_t>* propertyNames, UniformIndexTable* indexTable);
// A new variant's locations of the parameters found in the first program; the new program must be in use.
void ResolveVariantLocations(ApiGLES& api, uint32_t newProgram, uint32_t firstProgram,
                             const UniformIndexTable& indexTable, const GpuProgramParameters& parameters,
                             VariantLocationsGLES& locations);
