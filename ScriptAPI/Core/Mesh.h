#pragma once
// ZorvaEngine.Mesh and ZorvaEngine.MeshFilter: scripts build meshes from arrays or lists, read their channels
// and indices back and hand them to mesh filters. A list reaches the engine as its items array and its count,
// never copied, so a mesh rebuilt every frame from the same lists allocates nothing. What the script side
// adds is the channel and dimension each member passes, the readable and sub-mesh checks before any engine
// call, and empty results instead of failures.

#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/NoAllocHelpers.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine
{
namespace Rendering
{
enum class VertexAttribute : int32_t
{
    Position = 0,
    Normal = 1,
    Tangent = 2,
    Color = 3,
    TexCoord0 = 4,
    TexCoord1 = 5,
    TexCoord2 = 6,
    TexCoord3 = 7,
    TexCoord4 = 8,
    TexCoord5 = 9,
    TexCoord6 = 10,
    TexCoord7 = 11,
    BlendWeight = 12,
    BlendIndices = 13,
};
} // namespace Rendering

enum class MeshTopology : int32_t
{
    Triangles = 0,
    Quads = 2,
    Lines = 3,
    LineStrip = 4,
    Points = 5,
};

class Mesh final : public Object
{
    TARVIK_CLASS(Mesh, Object)

public:
    enum class InternalVertexChannelType : int32_t
    {
        Float = 0,
        Color = 2,
    };

    // Creates and binds the native mesh.
    Mesh();

    Tarvik::Array<Vector3>* get_vertices();
    void set_vertices(Tarvik::Array<Vector3>* value);
    Tarvik::Array<Vector3>* get_normals();
    void set_normals(Tarvik::Array<Vector3>* value);
    Tarvik::Array<Vector4>* get_tangents();
    void set_tangents(Tarvik::Array<Vector4>* value);
    Tarvik::Array<Vector2>* get_uv();
    void set_uv(Tarvik::Array<Vector2>* value);
    Tarvik::Array<Vector2>* get_uv2();
    void set_uv2(Tarvik::Array<Vector2>* value);
    Tarvik::Array<Vector2>* get_uv3();
    void set_uv3(Tarvik::Array<Vector2>* value);
    Tarvik::Array<Vector2>* get_uv4();
    // Four floats a vertex.
    void set_colors(Tarvik::Array<Color>* value);
    Tarvik::Array<Color32>* get_colors32();
    void set_colors32(Tarvik::Array<Color32>* value);

    void SetVertices(Tarvik::List<Vector3>* inVertices);
    void SetNormals(Tarvik::List<Vector3>* inNormals);
    void SetTangents(Tarvik::List<Vector4>* inTangents);
    void SetColors(Tarvik::List<Color32>* inColors);
    // An index outside 0..7 logs an error and sets nothing.
    void SetUVs(int32_t channel, Tarvik::List<Vector2>* uvs);

    void set_triangles(Tarvik::Array<int32_t>* value);
    Tarvik::Array<int32_t>* GetIndices(int32_t submesh) { return GetIndices(submesh, true); }
    Tarvik::Array<int32_t>* GetIndices(int32_t submesh, bool applyBaseVertex);
    void SetTriangles(Tarvik::Array<int32_t>* triangles, int32_t submesh, bool calculateBounds)
    {
        SetTriangles(triangles, submesh, calculateBounds, 0);
    }
    void SetTriangles(Tarvik::Array<int32_t>* triangles, int32_t submesh, bool calculateBounds, int32_t baseVertex);
    void SetTriangles(Tarvik::List<int32_t>* triangles, int32_t submesh) { SetTriangles(triangles, submesh, true, 0); }
    void SetTriangles(Tarvik::List<int32_t>* triangles, int32_t submesh, bool calculateBounds, int32_t baseVertex);

    int32_t get_subMeshCount();
    void set_subMeshCount(int32_t value);
    Bounds get_bounds();
    void set_bounds(Bounds value);
    void Clear();
    void RecalculateBounds();
    void RecalculateNormals();
    void MarkDynamic();

    bool get_canAccess();

    // 3 for positions and normals, 4 for tangents and colours, 2 for texture coordinates;
    // System.ArgumentException for any other channel.
    static int32_t DefaultChannelDimension(Rendering::VertexAttribute channel);
    // Channel index + 4 for 0..7; System.ArgumentException otherwise.
    static Rendering::VertexAttribute UVIndexToChannel(int32_t uvIndex);

private:
    void SetArrayForChannelIfReadable(Rendering::VertexAttribute channel, InternalVertexChannelType format,
                                      int32_t dimension, Tarvik::ArrayBase* values, int32_t count);
    // The generic channel setters, one body for every element type: the channel's default dimension and float
    // format unless given.
    void SetArrayForChannel(Rendering::VertexAttribute channel, Tarvik::ArrayBase* values);
    void SetArrayForChannel(Rendering::VertexAttribute channel, InternalVertexChannelType format, int32_t dimension,
                            Tarvik::ArrayBase* values);
    template <class T> void SetListForChannel(Rendering::VertexAttribute channel, Tarvik::List<T>* values)
    {
        SetListForChannel(channel, InternalVertexChannelType::Float, DefaultChannelDimension(channel), values);
    }
    template <class T>
    void SetListForChannel(Rendering::VertexAttribute channel, InternalVertexChannelType format, int32_t dimension,
                           Tarvik::List<T>* values)
    {
        SetArrayForChannelIfReadable(channel, format, dimension, NoAllocHelpers::ExtractArrayFromList(values),
                                     NoAllocHelpers::LengthOrZero(values));
    }
    template <class T> void SetUVsFromList(int32_t index, int32_t dimension, Tarvik::List<T>* uvs);
    template <class T> Tarvik::Array<T>* GetAllocArrayFromChannel(Rendering::VertexAttribute channel)
    {
        return GetAllocArrayFromChannel<T>(channel, InternalVertexChannelType::Float, DefaultChannelDimension(channel));
    }
    template <class T>
    Tarvik::Array<T>* GetAllocArrayFromChannel(Rendering::VertexAttribute channel, InternalVertexChannelType format,
                                               int32_t dimension);
    Tarvik::ArrayBase* GetAllocArrayFromChannelImpl(Rendering::VertexAttribute channel,
                                                    InternalVertexChannelType format, int32_t dimension);
    bool CheckSubmeshAccess(int32_t submesh, bool triangles);
    void SetIndicesImpl(int32_t submesh, MeshTopology topology, Tarvik::ArrayBase* indices, int32_t count,
                        bool calculateBounds, int32_t baseVertex);
    void PrintErrorCantAccessIndices();
    void PrintErrorCantAccessChannel(Rendering::VertexAttribute channel);
    bool HasChannel(Rendering::VertexAttribute channel);
};

class MeshFilter final : public Component
{
    TARVIK_CLASS(MeshFilter, Component)

public:
    MeshFilter() = default;

    // Looked up by name at scripting start-up; keeps the class in every build.
    void DontStripMeshFilter() {}
    Mesh* get_sharedMesh();
    void set_sharedMesh(Mesh* value);
    // The mesh given, not a copy.
    void set_mesh(Mesh* value);
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::Rendering::VertexAttribute)
TARVIK_DECLARE_ENUM(ZorvaEngine::MeshTopology)
TARVIK_DECLARE_ENUM(ZorvaEngine::Mesh::InternalVertexChannelType)
