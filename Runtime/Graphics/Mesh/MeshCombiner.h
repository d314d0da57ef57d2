#pragma once
// One mesh built from sub-meshes of others, each placed by its own matrix: vertices copied (and
// transformed) one input after another, triangle lists offset and concatenated into one sub-mesh or kept one
// sub-mesh per input, lightmap texture coordinates remapped per input, and skins merged. Problems are
// logged; a rejected input is skipped.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Mesh;

struct CombineInstance
{
    Mesh* mesh = nullptr;
    // Supplies any channel it has in place of the mesh's; must have the mesh's vertex count.
    Mesh* additionalStreamsMesh = nullptr;
    int32_t subMeshIndex = 0;
    Matrix4x4f transform = Matrix4x4f().SetIdentity();
    // (scale x, scale y, offset x, offset y) of texture-coordinate sets 1 and 2.
    Vector4f lightmapScaleOffset = Vector4f(1, 1, 0, 0);
    Vector4f realtimeLightmapScaleOffset = Vector4f(1, 1, 0, 0);
    // Not read by combining.
    int32_t vertexOffset = 0;
};

void CombineMeshes(const dynamic_array<CombineInstance>& instances, Mesh& destination, bool mergeSubMeshes,
                   bool useMatrices);
