#pragma once
// ZorvaEngine.UI.VertexHelper: the mesh builder of canvas graphics. Vertex channels are kept as parallel
// lists taken from the package's list pools on first need and given back by Dispose; streams of UI vertex
// records are converted by the canvas renderer's stream calls in one engine call each.

#include "packages/ui/Core/UIBehaviour.h"

#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/TextRendering/UIVertex.h"

#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine::UI
{
class VertexHelper final : public Tarvik::Object
{
    TARVIK_CLASS(VertexHelper, Tarvik::Object)

public:
    VertexHelper() = default;
    explicit VertexHelper(Mesh* m);

    // A mesh holds at most this many vertices less one.
    static constexpr int32_t kMaxVertices = 65000;

    void Clear();
    void Dispose();
    int32_t get_currentVertCount() { return m_Positions != nullptr ? m_Positions->Count() : 0; }
    int32_t get_currentIndexCount() { return m_Indices != nullptr ? m_Indices->Count() : 0; }
    void PopulateUIVertex(UIVertex& vertex, int32_t i);
    void SetUIVertex(UIVertex vertex, int32_t i);
    // System.ArgumentException at 65000 vertices or more; the mesh stays cleared.
    void FillMesh(Mesh* mesh);
    void AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector2 uv2, Vector2 uv3, Vector3 normal,
                 Vector4 tangent);
    void AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal, Vector4 tangent);
    void AddVert(Vector3 position, Color32 color, Vector2 uv0);
    // The record's uv2 and uv3 are not carried over.
    void AddVert(UIVertex v);
    void AddTriangle(int32_t idx0, int32_t idx1, int32_t idx2);
    void AddUIVertexQuad(Tarvik::Array<UIVertex>* verts);
    void AddUIVertexStream(Tarvik::List<UIVertex>* verts, Tarvik::List<int32_t>* indices);
    void AddUIVertexTriangleStream(Tarvik::List<UIVertex>* verts);
    void GetUIVertexStream(Tarvik::List<UIVertex>* stream);

    bool get_listsReady() const { return m_ListsInitalized; }

    static Vector4 s_DefaultTangent;
    static Vector3 s_DefaultNormal;

    Tarvik::List<Vector3>* m_Positions = nullptr;
    Tarvik::List<Color32>* m_Colors = nullptr;
    Tarvik::List<Vector2>* m_Uv0S = nullptr;
    Tarvik::List<Vector2>* m_Uv1S = nullptr;
    Tarvik::List<Vector2>* m_Uv2S = nullptr;
    Tarvik::List<Vector2>* m_Uv3S = nullptr;
    Tarvik::List<Vector3>* m_Normals = nullptr;
    Tarvik::List<Vector4>* m_Tangents = nullptr;
    Tarvik::List<int32_t>* m_Indices = nullptr;
    bool m_ListsInitalized = false;

private:
    void InitializeListIfRequired();
};
} // namespace ZorvaEngine::UI
