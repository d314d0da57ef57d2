#pragma once
// The vertex and index buffer of one material of a text: parallel arrays holding a whole number of character
// quads (4 vertices and 6 indices each, or a box of 8 and 36 for volumetric text) and the engine mesh they are
// uploaded to. Buffers grow and shrink in place keeping their contents; every index stays below 65536.

#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"
#include "packages/text/core/TextImage.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine
{
class Mesh;
}

namespace Zorva::Text
{
struct RGX_MeshInfo
{
    TARVIK_STRUCT(RGX_MeshInfo)

    static constexpr int32_t kMaxVertices = 65532;
    static constexpr int32_t kMaxFlatQuads = kMaxVertices / 4;

    RGX_MeshInfo() = default;
    // A null or destroyed mesh is replaced by a new one; a live one is cleared.
    RGX_MeshInfo(ZorvaEngine::Mesh* mesh, int32_t quadCount);
    RGX_MeshInfo(ZorvaEngine::Mesh* mesh, int32_t quadCount, bool volumetric);

    void Resize(int32_t quadCount);
    void Resize(int32_t quadCount, bool volumetric);
    // Nothing for a buffer never allocated.
    void Clear();
    void Clear(bool upload);
    void ClearUnused();
    void ClearUnused(int32_t firstIndex);
    void ClearUnused(int32_t firstIndex, bool upload);
    // Order 1 reverses the quads in use; any other order changes nothing.
    void ReorderQuads(int32_t order);
    // Puts the quads into the list's order.
    void ReorderQuads(Tarvik::List<int32_t>* order);
    // Positions, texture coordinates and colours of the quads at two first vertices.
    void SwapQuads(int32_t source, int32_t destination);

    static ZorvaEngine::Color32 s_DefaultColor;
    static ZorvaEngine::Vector3 s_DefaultNormal;
    static ZorvaEngine::Vector4 s_DefaultTangent;
    static ZorvaEngine::Bounds s_DefaultBounds;
    static void InitializeClass();

    ZorvaEngine::Mesh* mesh = nullptr;
    int32_t usedVertexCount = 0;
    Tarvik::Array<ZorvaEngine::Vector3>* positions = nullptr;
    Tarvik::Array<ZorvaEngine::Vector3>* normals = nullptr;
    Tarvik::Array<ZorvaEngine::Vector4>* tangents = nullptr;
    Tarvik::Array<ZorvaEngine::Vector2>* texCoords0 = nullptr;
    Tarvik::Array<ZorvaEngine::Vector2>* texCoords1 = nullptr;
    Tarvik::Array<ZorvaEngine::Color32>* colors = nullptr;
    Tarvik::Array<int32_t>* indices = nullptr;

private:
    void Build(ZorvaEngine::Mesh* target, int32_t quadCount, bool volumetric);
    void Upload(bool indicesFirst);
};
} // namespace Zorva::Text
