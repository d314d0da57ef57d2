/*
 * Builds a small sprite in memory and transfers it in either of two stored forms, chosen by the
 * render data's version field. The sprite's transfer calls that of its render data, which writes
 * plain vertices and indices for version 1, or the mesh data and skin for version 2. MakeTriangle
 * fills the members of both forms, so the version can be set before or after it, as long as that
 * happens before the transfer.
 */
#pragma once
// Sprites as older builds stored them, for tests and fuzz seeds: version 1 render data (vertices with their
// texture coordinates and 16-bit indices, no sub-meshes) and version 2 (sub-meshes, index bytes, vertex data
// and the separate skin "m_SourceSkin"). Written with their own type trees (Tests/Support/StoredLayout.h).

#include "Runtime/2D/Common/SpriteDataAccess.h"
#include "Runtime/2D/Common/SpriteRenderData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <cstring>

namespace storedsprite
{
struct SpriteVertexV1
{
    Vector3f pos = Vector3f(0, 0, 0);
    Vector2f uv = Vector2f(0, 0);
    static const char* GetTypeString() { return "SpriteVertex"; }
    template <class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(pos, "pos");
        transfer.Transfer(uv, "uv");
    }
};

struct StoredRenderData
{
    int version = 1;
    // Version 1.
    dynamic_array<SpriteVertexV1> vertices{kMemTempAlloc};
    dynamic_array<uint16_t> indices{kMemTempAlloc};
    // Version 2: the geometry of `geometry` and a skin of one record per entry.
    SpriteRenderData geometry;
    dynamic_array<BoneWeights4> skin{kMemTempAlloc};
    Rectf textureRect = Rectf(1, 2, 3, 4);

    static const char* GetTypeString() { return "SpriteRenderData"; }
    template <class T> void Transfer(T& transfer)
    {
        // The version set here goes with the data, so it has to agree with the branch taken below.
        transfer.SetVersion(version);
        if (version == 1)
        {
            transfer.Transfer(vertices, "vertices");
            transfer.Transfer(indices, "indices");
        }
        else
        {
            SharedMeshData& shared = *const_cast<SharedMeshData*>(geometry.GetSharedData());
            transfer.Transfer(shared.m_SubMeshes, "m_SubMeshes");
            transfer.Transfer(shared.m_IndexBuffer, "m_IndexBuffer");
            transfer.Transfer(shared.m_VertexData, "m_VertexData");
            transfer.Transfer(shared.m_BindPose, "m_Bindpose");
            // The bind pose is followed by alignment in this layout; the order of fields and
            // alignment is part of the stored form.
            transfer.Align();
            transfer.Transfer(skin, "m_SourceSkin");
        }
        transfer.Transfer(textureRect, "textureRect");
    }

    // A triangle of three vertices, in either version's form.
    void MakeTriangle()
    {
        // Call this once per object: the lists and sub-meshes are appended to, while the geometry
        // is set to three vertices and three indices.
        const Vector3f corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        const uint16_t triangle[3] = {0, 2, 1};
        for (int i = 0; i < 3; ++i)
        {
            SpriteVertexV1 v;
            v.pos = corners[i];
            // The texture coordinates are (0, 0.5), (1, 0.5) and (2, 0.5), so a swapped vertex
            // shows. Only version 1 receives them; the geometry below gets positions alone.
            v.uv = Vector2f(float(i), 0.5f);
            vertices.push_back(v);
            indices.push_back(triangle[i]);
        }
        SharedMeshData* shared = geometry.GetWritableSharedData();
        ResizeSpriteGeometryVertices(*shared, 3);
        ResizeSpriteGeometryIndices(*shared, 3);
        // The index buffer holds bytes: three 16-bit indices take six, for which the resize above
        // makes room.
        std::memcpy(shared->m_IndexBuffer.data(), triangle, sizeof(triangle));
        const VertexChannelPointer p = shared->m_VertexData.GetChannelPointer(kVertexChannelPosition);
        // Positions are a stride apart, since other channels may lie between them.
        for (int i = 0; i < 3; ++i)
            std::memcpy(p.data + i * p.stride, &corners[i], sizeof(Vector3f));
        SubMesh subMesh;
        subMesh.indexCount = 3;
        subMesh.vertexCount = 3;
        shared->m_SubMeshes.push_back(subMesh);
        shared->Release();
        for (int i = 0; i < 3; ++i)
        {
            // Vertex i hangs with full weight on bone i, so each record differs from the others.
            BoneWeights4 weights = {{1, 0, 0, 0}, {i, 0, 0, 0}};
            skin.push_back(weights);
        }
    }
};

struct StoredSprite
{
    core::string name = "old";
    Rectf rect = Rectf(0, 0, 16, 16);
    float pixelsToUnits = 16;
    StoredRenderData rd;
    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(name, "m_Name");
        // A string can end at any byte, so the rectangle after it starts from an aligned position.
        transfer.Align();
        transfer.Transfer(rect, "m_Rect");
        transfer.Transfer(pixelsToUnits, "m_PixelsToUnits");
        transfer.Transfer(rd, "m_RD");
    }
};
} // namespace storedsprite
