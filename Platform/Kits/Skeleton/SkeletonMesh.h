#pragma once
// Turns a posed skeleton into triangles: every slot in draw order with a region or mesh attachment adds its
// vertices (skeleton-space positions, page texture coordinates with v from the bottom as textures have it,
// the skeleton, slot and attachment colours multiplied) and its triangles. Consecutive attachments on one
// atlas page share a sub-mesh; with `singleSubmesh` everything goes into one sub-mesh drawn with the first
// page's material. The lists are kept and refilled, so a frame allocates nothing once they have grown.

#include "Platform/Kits/Skeleton/Skeleton.h"

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/List.h"

namespace ZorvaEngine
{
class Material;
class Mesh;
} // namespace ZorvaEngine

namespace Zorva::Kits::Skeletons
{
class SkeletonMeshBuilder : public Tarvik::Object
{
    TARVIK_CLASS(SkeletonMeshBuilder, Tarvik::Object)

public:
    SkeletonMeshBuilder();

    // With `pmaVertexColors` the vertex colours carry their alpha multiplied in (for premultiplied shaders).
    void Build(Skeleton* skeleton, bool singleSubmesh, bool pmaVertexColors = false);
    // The last build into the mesh: vertices, uv 0, colours and one triangle list per sub-mesh.
    void WriteTo(ZorvaEngine::Mesh* mesh);
    int32_t SubmeshCount() const { return m_SubmeshCount; }
    // The page materials of the sub-meshes, in order (an entry is null when its page has none).
    Tarvik::Array<ZorvaEngine::Material*>* Materials();
    // Sub-mesh i's triangles, indexing the shared vertex lists.
    Tarvik::List<int32_t>* Triangles(int32_t submesh) { return (*m_Triangles)[submesh]; }

    Tarvik::List<ZorvaEngine::Vector3>* vertices;
    Tarvik::List<ZorvaEngine::Vector2>* uvs;
    Tarvik::List<ZorvaEngine::Color32>* colors;

private:
    Tarvik::List<ZorvaEngine::Material*>* m_Materials;
    Tarvik::List<Tarvik::List<int32_t>*>* m_Triangles;
    Tarvik::Array<ZorvaEngine::Material*>* m_MaterialArray = nullptr;
    int32_t m_SubmeshCount = 0;
    GcVector<float> m_World;
};
} // namespace Zorva::Kits::Skeletons
