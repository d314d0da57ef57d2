/*
 * Flattens a posed skeleton into shared vertex, uv and colour lists, plus one index list per
 * sub-mesh. Build refills these from the current bone transforms, and Materials and WriteTo then
 * read what the last Build left, so Build must run again after the pose changes. m_SubmeshCount
 * ties them together: it says how many entries of the triangle lists are live.
 */
#include "Platform/Kits/Skeleton/SkeletonMesh.h"

#include "Platform/Kits/Skeleton/Atlas.h"

#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <cmath>

namespace Zorva::Kits::Skeletons
{
namespace
{
uint8_t Byte(float channel)
{
    // Clamping comes first because colours outside 0..1 would wrap in the cast; 0.5 gives 127.5,
    // which rounds to 128.
    return uint8_t(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}
} // namespace

SkeletonMeshBuilder::SkeletonMeshBuilder()
    : vertices(Tarvik::New<Tarvik::List<ZorvaEngine::Vector3>>()),
      uvs(Tarvik::New<Tarvik::List<ZorvaEngine::Vector2>>()),
      colors(Tarvik::New<Tarvik::List<ZorvaEngine::Color32>>()),
      m_Materials(Tarvik::New<Tarvik::List<ZorvaEngine::Material*>>()),
      m_Triangles(Tarvik::New<Tarvik::List<Tarvik::List<int32_t>*>>())
{
}

void SkeletonMeshBuilder::Build(Skeleton* skeleton, bool singleSubmesh, bool pmaVertexColors)
{
    if (skeleton == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("skeleton");
    vertices->Clear();
    uvs->Clear();
    colors->Clear();
    m_Materials->Clear();
    m_SubmeshCount = 0;
    // Dropping the array makes Materials() allocate a fresh one, so an array handed out earlier
    // keeps the previous build's materials.
    m_MaterialArray = nullptr;
    const AtlasPage* currentPage = nullptr;
    for (Slot* slot : skeleton->slots)
    {
        const Attachment* attachment = slot->attachment;
        if (attachment == nullptr)
            continue;
        Rgba tint = skeleton->color * slot->color * attachment->color;
        if (pmaVertexColors)
            tint = {tint.r * tint.a, tint.g * tint.a, tint.b * tint.a, tint.a};
        // Skipped before the page is looked at, so an invisible attachment neither opens a
        // sub-mesh nor splits a run.
        if (tint.a <= 0)
            continue;
        const AtlasPage* page = attachment->region->page;
        // Only the previous page is compared, to preserve draw order: pages A, A, B, A give three
        // sub-meshes, or one with singleSubmesh.
        if (m_SubmeshCount == 0 || (!singleSubmesh && page != currentPage))
        {
            // m_Triangles never shrinks. Lists past m_SubmeshCount are left from larger builds and
            // hold old indices, hence the Clear on reuse.
            if (m_SubmeshCount == m_Triangles->Count())
                m_Triangles->Add(Tarvik::New<Tarvik::List<int32_t>>());
            (*m_Triangles)[m_SubmeshCount]->Clear();
            m_Materials->Add(page->material);
            ++m_SubmeshCount;
            currentPage = page;
        }
        Tarvik::List<int32_t>& triangles = *(*m_Triangles)[m_SubmeshCount - 1];
        const ZorvaEngine::Color32 color(Byte(tint.r), Byte(tint.g), Byte(tint.b), Byte(tint.a));
        const Bone& bone = *slot->bone;
        // Taken before this attachment adds vertices, since its indices count from 0; a quad
        // starting at 4 gets 4, 5, 6, 6, 7, 4.
        const int32_t first = vertices->Count();
        if (attachment->type == AttachmentType::Region)
        {
            for (int i = 0; i < 8; i += 2)
            {
                const float x = attachment->offset[i], y = attachment->offset[i + 1];
                vertices->Add(ZorvaEngine::Vector3(bone.a * x + bone.b * y + bone.worldX,
                                                   bone.c * x + bone.d * y + bone.worldY, 0));
                uvs->Add(ZorvaEngine::Vector2(attachment->quadUvs[i], 1 - attachment->quadUvs[i + 1]));
                colors->Add(color);
            }
            for (int32_t index : {0, 1, 2, 2, 3, 0})
                triangles.Add(first + index);
            continue;
        }
        const GcVector<float>& v = attachment->vertices;
        if (!attachment->weighted)
        {
            for (size_t i = 0; i < v.size(); i += 2)
                vertices->Add(ZorvaEngine::Vector3(bone.a * v[i] + bone.b * v[i + 1] + bone.worldX,
                                                   bone.c * v[i] + bone.d * v[i + 1] + bone.worldY, 0));
        }
        else
        {
            // Each vertex is a bone count followed by that many groups of bone index, x, y and
            // weight, so two bones take 1 + 2 * 4 = 9 floats. The positions are local to each
            // bone, and the weighted sum is not normalised.
            for (size_t at = 0; at < v.size();)
            {
                const int32_t count = int32_t(v[at++]);
                float wx = 0, wy = 0;
                for (int32_t i = 0; i < count; ++i, at += 4)
                {
                    const Bone& b = *skeleton->bones[size_t(v[at])];
                    const float x = v[at + 1], y = v[at + 2], weight = v[at + 3];
                    wx += (b.a * x + b.b * y + b.worldX) * weight;
                    wy += (b.c * x + b.d * y + b.worldY) * weight;
                }
                vertices->Add(ZorvaEngine::Vector3(wx, wy, 0));
            }
        }
        // Needs one uv pair per vertex added above, or the three lists fall out of step for every
        // later attachment.
        for (size_t i = 0; i < attachment->uvs.size(); i += 2)
        {
            uvs->Add(ZorvaEngine::Vector2(attachment->uvs[i], 1 - attachment->uvs[i + 1]));
            colors->Add(color);
        }
        for (uint16_t index : attachment->triangles)
            triangles.Add(first + int32_t(index));
    }
}

Tarvik::Array<ZorvaEngine::Material*>* SkeletonMeshBuilder::Materials()
{
    if (m_MaterialArray == nullptr || m_MaterialArray->Length() != m_SubmeshCount)
        m_MaterialArray = Tarvik::Array<ZorvaEngine::Material*>::New(m_SubmeshCount);
    for (int32_t i = 0; i < m_SubmeshCount; ++i)
        (*m_MaterialArray)[i] = (*m_Materials)[i];
    return m_MaterialArray;
}

void SkeletonMeshBuilder::WriteTo(ZorvaEngine::Mesh* mesh)
{
    if (mesh == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("mesh");
    // Cleared first: the old triangles may index vertices the new lists no longer hold.
    mesh->Clear();
    mesh->SetVertices(vertices);
    mesh->SetUVs(0, uvs);
    mesh->SetColors(colors);
    // An empty build still leaves one sub-mesh, without triangles.
    mesh->set_subMeshCount(std::max(1, m_SubmeshCount));
    for (int32_t i = 0; i < m_SubmeshCount; ++i)
        mesh->SetTriangles((*m_Triangles)[i], i);
}
} // namespace Zorva::Kits::Skeletons

TARVIK_REGISTER(Zorva::Kits::Skeletons::SkeletonMeshBuilder, Zorva::Kits::kImage, "Zorva.Kits.Skeletons",
                "SkeletonMeshBuilder")
{
}
