#pragma once
// The quantised stored form of a mesh's vertex and index data: positions, texture coordinates, normals and
// tangents (x, y and signs), colours, bone weights and indices, each in a bit-packed vector. The fast writer
// compresses a mesh with the bit sizes of its compression level; both readers decompress into the mesh.
// Sub-meshes, blend shapes, bind poses and bounds are stored plainly beside it.

#include "Runtime/Graphics/Mesh/PackedBitVector.h"

#include <cstdint>

class Mesh;

// Bits per value of one compression level.
struct MeshCompressionSettings
{
    int positionBits;
    int normalBits;
    int uvBits;
    int colorBits;
};

// Levels 1 to 3; false for any other.
bool GetMeshCompressionSettings(int level, MeshCompressionSettings& out);

class CompressedMesh
{
public:
    CompressedMesh();

    void Compress(Mesh& mesh, const MeshCompressionSettings& settings);
    // False (logged "Corrupt compressed mesh") when the vectors disagree on the vertex count or hold fewer
    // items or bytes than the decoding reads; the mesh is then unchanged.
    bool Decompress(Mesh& mesh) const;
    bool IsEmpty() const;

    static const char* GetTypeString() { return "CompressedMesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_FloatColors, "m_FloatColors");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_UVInfo, "m_UVInfo");
    }

    PackedBitVector m_Vertices;
    PackedBitVector m_UV;
    PackedBitVector m_Normals;
    PackedBitVector m_NormalSigns;
    PackedBitVector m_Tangents;
    PackedBitVector m_TangentSigns;
    PackedBitVector m_FloatColors;
    PackedBitVector m_Weights;
    PackedBitVector m_BoneIndices;
    PackedBitVector m_Triangles;
    // Four bits per texture-coordinate channel i (bits 4i to 4i + 3): bit 2 present, bits 0-1 dimension - 1.
    uint32_t m_UVInfo = 0;

private:
    bool Validate(uint32_t vertexCount) const;
};
