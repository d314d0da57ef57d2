/*
 * Connects script meshes and mesh filters to the engine. Vertex data passes through a few shared
 * helpers: the typed properties and list setters name a channel, the helpers add element format
 * and dimension, and one engine call in each direction moves the array. Index data takes a
 * parallel path through CheckSubmeshAccess and SetIndicesImpl. Both paths ask get_canAccess first,
 * and a mesh that may not be accessed gets a logged error and an empty array or no change, not an
 * exception.
 */
#include "ScriptAPI/Core/Mesh.h"

#include "Runtime/Export/Graphics/MeshBindings.h"
#include "Runtime/Export/Graphics/RendererBindings.h"
#include "Runtime/Geometry/AABB.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <string>

// get_bounds and set_bounds pass a Bounds to the engine as an AABB by pointer cast, so the two
// must match in size.
static_assert(sizeof(ZorvaEngine::Bounds) == sizeof(AABB), "the script bounds are the engine's box in place");

namespace ZorvaEngine
{
using Rendering::VertexAttribute;

namespace
{
using Tarvik::InternalCall;
InternalCall<Mesh_Internal_Create_Function> s_InternalCreate("ZorvaEngine.Mesh::Internal_Create(ZorvaEngine.Mesh)");
InternalCall<Mesh_GetIndicesImpl_Function>
    s_GetIndicesImpl("ZorvaEngine.Mesh::GetIndicesImpl(System.Int32,System.Boolean)");
InternalCall<Mesh_SetIndicesImpl_Function>
    s_SetIndicesImpl("ZorvaEngine.Mesh::SetIndicesImpl(System.Int32,ZorvaEngine.MeshTopology,System.Array,System.Int32,"
                     "System.Boolean,System.Int32)");
InternalCall<Mesh_PrintErrorCantAccessChannel_Function> s_PrintErrorCantAccessChannel(
    "ZorvaEngine.Mesh::PrintErrorCantAccessChannel(ZorvaEngine.Rendering.VertexAttribute)");
InternalCall<Mesh_HasChannel_Function>
    s_HasChannel("ZorvaEngine.Mesh::HasChannel(ZorvaEngine.Rendering.VertexAttribute)");
InternalCall<Mesh_SetArrayForChannelImpl_Function> s_SetArrayForChannelImpl(
    "ZorvaEngine.Mesh::SetArrayForChannelImpl(ZorvaEngine.Rendering.VertexAttribute,ZorvaEngine.Mesh/"
    "InternalVertexChannelType,System.Int32,System.Array,System.Int32)");
InternalCall<Mesh_GetAllocArrayFromChannelImpl_Function> s_GetAllocArrayFromChannelImpl(
    "ZorvaEngine.Mesh::GetAllocArrayFromChannelImpl(ZorvaEngine.Rendering.VertexAttribute,ZorvaEngine.Mesh/"
    "InternalVertexChannelType,System.Int32)");
InternalCall<Mesh_get_canAccess_Function> s_GetCanAccess("ZorvaEngine.Mesh::get_canAccess()");
InternalCall<Mesh_get_subMeshCount_Function> s_GetSubMeshCount("ZorvaEngine.Mesh::get_subMeshCount()");
InternalCall<Mesh_set_subMeshCount_Function> s_SetSubMeshCount("ZorvaEngine.Mesh::set_subMeshCount(System.Int32)");
InternalCall<Mesh_get_bounds_Injected_Function>
    s_GetBounds("ZorvaEngine.Mesh::get_bounds_Injected(ZorvaEngine.Bounds&)");
InternalCall<Mesh_set_bounds_Injected_Function>
    s_SetBounds("ZorvaEngine.Mesh::set_bounds_Injected(ZorvaEngine.Bounds&)");
InternalCall<Mesh_ClearImpl_Function> s_ClearImpl("ZorvaEngine.Mesh::ClearImpl(System.Boolean)");
InternalCall<Mesh_RecalculateBoundsImpl_Function> s_RecalculateBoundsImpl("ZorvaEngine.Mesh::RecalculateBoundsImpl()");
InternalCall<Mesh_RecalculateNormalsImpl_Function>
    s_RecalculateNormalsImpl("ZorvaEngine.Mesh::RecalculateNormalsImpl()");
InternalCall<Mesh_MarkDynamicImpl_Function> s_MarkDynamicImpl("ZorvaEngine.Mesh::MarkDynamicImpl()");
InternalCall<MeshFilter_get_sharedMesh_Function> s_GetSharedMesh("ZorvaEngine.MeshFilter::get_sharedMesh()");
InternalCall<MeshFilter_set_sharedMesh_Function>
    s_SetSharedMesh("ZorvaEngine.MeshFilter::set_sharedMesh(ZorvaEngine.Mesh)");
InternalCall<MeshFilter_set_mesh_Function> s_SetMesh("ZorvaEngine.MeshFilter::set_mesh(ZorvaEngine.Mesh)");

// The engine calls take the channel as a plain integer, so the enum's numeric values are part of
// the contract with the engine.
int32_t Code(VertexAttribute channel)
{
    return static_cast<int32_t>(channel);
}

// Reinterprets the script array as the engine's handle type without copying elements; a null array
// stays null.
ScriptingArrayPtr H(Tarvik::ArrayBase* array)
{
    return reinterpret_cast<ScriptingArrayPtr>(array);
}

// The script side's own messages; the mesh's name fills the placeholder.
void LogErrorWithName(const char* before, Mesh* mesh, const char* after)
{
    // A mesh without a name leaves the quotes in the message empty.
    Tarvik::String* name = mesh->get_name();
    const std::string text = std::string(before) + (name != nullptr ? name->ToUtf8() : std::string()) + after;
    Debug::LogError(Tarvik::String::New(text));
}
} // namespace

Mesh::Mesh()
{
    // Creates the engine's mesh and ties it to this script object; the other methods hand this
    // same object to their engine calls.
    s_InternalCreate(ToScriptingObject(this));
}

// Number of floats per vertex when the caller names none: channel codes 0 and 1 have three, 2 and
// 3 have four, and the texture coordinates 4 to 11 have two. Other codes throw, so a new channel
// needs an entry here before the short SetArrayForChannel can be used with it.
int32_t Mesh::DefaultChannelDimension(VertexAttribute channel)
{
    const int32_t code = Code(channel);
    if (code == 0 || code == 1)
        return 3;
    if (code == 2 || code == 3)
        return 4;
    if (code >= 4 && code <= 11)
        return 2;
    Tarvik::Throw<Tarvik::ArgumentException>("The vertex channel has no default dimension.", "channel");
}

VertexAttribute Mesh::UVIndexToChannel(int32_t uvIndex)
{
    // The unsigned comparison covers both ends at once, since -1 turns into 4294967295 and is also
    // above 7.
    if (static_cast<uint32_t>(uvIndex) > 7u)
        Tarvik::Throw<Tarvik::ArgumentException>("The texture coordinate index must be between 0 and 7.", "uvIndex");
    // Texture coordinate channels start at code 4, so index 0 becomes 4 and index 7 becomes 11,
    // the top of the range that DefaultChannelDimension accepts.
    return static_cast<VertexAttribute>(uvIndex + 4);
}

bool Mesh::get_canAccess()
{
    return s_GetCanAccess(ToScriptingObject(this));
}

bool Mesh::HasChannel(VertexAttribute channel)
{
    return s_HasChannel(ToScriptingObject(this), Code(channel));
}

void Mesh::PrintErrorCantAccessChannel(VertexAttribute channel)
{
    s_PrintErrorCantAccessChannel(ToScriptingObject(this), Code(channel));
}

void Mesh::PrintErrorCantAccessIndices()
{
    LogErrorWithName("Not allowed to access triangles/indices on mesh '", this,
                     "' (isReadable is false; Read/Write must be enabled in import settings)");
}

// The array setters come through here. The access test lies in front of the engine call, so a
// refused mesh keeps its old data and the error names the channel concerned.
void Mesh::SetArrayForChannelIfReadable(VertexAttribute channel, InternalVertexChannelType format, int32_t dimension,
                                        Tarvik::ArrayBase* values, int32_t count)
{
    if (get_canAccess())
        s_SetArrayForChannelImpl(ToScriptingObject(this), Code(channel), static_cast<int32_t>(format), dimension,
                                 H(values), count);
    else
        PrintErrorCantAccessChannel(channel);
}

void Mesh::SetArrayForChannel(VertexAttribute channel, Tarvik::ArrayBase* values)
{
    // The short form stands for float data with the channel's default dimension; packed colours
    // must use the longer overload.
    SetArrayForChannel(channel, InternalVertexChannelType::Float, DefaultChannelDimension(channel), values);
}

void Mesh::SetArrayForChannel(VertexAttribute channel, InternalVertexChannelType format, int32_t dimension,
                              Tarvik::ArrayBase* values)
{
    // The count is taken from the array itself, so the whole array is sent.
    SetArrayForChannelIfReadable(channel, format, dimension, values, NoAllocHelpers::LengthOrZero(values));
}

template <class T> void Mesh::SetUVsFromList(int32_t index, int32_t dimension, Tarvik::List<T>* uvs)
{
    // Tested before UVIndexToChannel, which would throw for the same index; here a bad index is
    // logged and the mesh stays as it was.
    if (static_cast<uint32_t>(index) > 7u)
    {
        Debug::LogError(Tarvik::String::New("The texture coordinate index must be between 0 and 7."));
        return;
    }
    SetListForChannel(UVIndexToChannel(index), InternalVertexChannelType::Float, dimension, uvs);
}

Tarvik::ArrayBase* Mesh::GetAllocArrayFromChannelImpl(VertexAttribute channel, InternalVertexChannelType format,
                                                      int32_t dimension)
{
    return FromScriptingObject<Tarvik::ArrayBase>(s_GetAllocArrayFromChannelImpl(
        ToScriptingObject(this), Code(channel), static_cast<int32_t>(format), dimension));
}

// Fetches a channel as a newly made typed array. A mesh without access logs an error and gives an
// empty array; a channel that is merely absent gives an empty array silently, because that is a
// normal state. The checks run in this order so that the access error is not hidden by a missing
// channel.
template <class T>
Tarvik::Array<T>* Mesh::GetAllocArrayFromChannel(VertexAttribute channel, InternalVertexChannelType format,
                                                 int32_t dimension)
{
    if (!get_canAccess())
    {
        PrintErrorCantAccessChannel(channel);
        return Tarvik::Array<T>::New(0);
    }
    if (!HasChannel(channel))
        return Tarvik::Array<T>::New(0);
    // The engine makes the array by element class: the typed view must exist first.
    Tarvik::Array<T>::StaticClass();
    // The engine returns an untyped array. A null is passed on as null, and anything else is cast
    // to the element type that the caller asked for.
    Tarvik::ArrayBase* values = GetAllocArrayFromChannelImpl(channel, format, dimension);
    return values == nullptr ? nullptr : Tarvik::Cast<Tarvik::Array<T>>(values);
}

Tarvik::Array<Vector3>* Mesh::get_vertices()
{
    // Format and dimension are left at their defaults here; get_colors32 is the getter that has to
    // name both.
    return GetAllocArrayFromChannel<Vector3>(VertexAttribute::Position);
}
void Mesh::set_vertices(Tarvik::Array<Vector3>* value)
{
    SetArrayForChannel(VertexAttribute::Position, value);
}
Tarvik::Array<Vector3>* Mesh::get_normals()
{
    return GetAllocArrayFromChannel<Vector3>(VertexAttribute::Normal);
}
void Mesh::set_normals(Tarvik::Array<Vector3>* value)
{
    SetArrayForChannel(VertexAttribute::Normal, value);
}
Tarvik::Array<Vector4>* Mesh::get_tangents()
{
    return GetAllocArrayFromChannel<Vector4>(VertexAttribute::Tangent);
}
void Mesh::set_tangents(Tarvik::Array<Vector4>* value)
{
    SetArrayForChannel(VertexAttribute::Tangent, value);
}
Tarvik::Array<Vector2>* Mesh::get_uv()
{
    // The property names count from one and the channels from zero: uv is TexCoord0, uv2 is
    // TexCoord1 and uv4 is TexCoord3.
    return GetAllocArrayFromChannel<Vector2>(VertexAttribute::TexCoord0);
}
void Mesh::set_uv(Tarvik::Array<Vector2>* value)
{
    SetArrayForChannel(VertexAttribute::TexCoord0, value);
}
Tarvik::Array<Vector2>* Mesh::get_uv2()
{
    return GetAllocArrayFromChannel<Vector2>(VertexAttribute::TexCoord1);
}
void Mesh::set_uv2(Tarvik::Array<Vector2>* value)
{
    SetArrayForChannel(VertexAttribute::TexCoord1, value);
}
Tarvik::Array<Vector2>* Mesh::get_uv3()
{
    return GetAllocArrayFromChannel<Vector2>(VertexAttribute::TexCoord2);
}
void Mesh::set_uv3(Tarvik::Array<Vector2>* value)
{
    SetArrayForChannel(VertexAttribute::TexCoord2, value);
}
Tarvik::Array<Vector2>* Mesh::get_uv4()
{
    return GetAllocArrayFromChannel<Vector2>(VertexAttribute::TexCoord3);
}
void Mesh::set_colors(Tarvik::Array<Color>* value)
{
    // Sends float colours in the channel's default dimension. It targets the same channel as
    // set_colors32, which sends Color32 elements.
    SetArrayForChannel(VertexAttribute::Color, value);
}
Tarvik::Array<Color32>* Mesh::get_colors32()
{
    // Color32 elements are not floats, so the Color format with four components is named
    // explicitly; the float default would describe the elements wrongly.
    return GetAllocArrayFromChannel<Color32>(VertexAttribute::Color, InternalVertexChannelType::Color, 4);
}
void Mesh::set_colors32(Tarvik::Array<Color32>* value)
{
    SetArrayForChannel(VertexAttribute::Color, InternalVertexChannelType::Color, 4, value);
}

void Mesh::SetVertices(Tarvik::List<Vector3>* inVertices)
{
    // The list setters go through SetListForChannel, the counterpart of the SetArrayForChannel
    // used by the array properties.
    SetListForChannel(VertexAttribute::Position, inVertices);
}
void Mesh::SetNormals(Tarvik::List<Vector3>* inNormals)
{
    SetListForChannel(VertexAttribute::Normal, inNormals);
}
void Mesh::SetTangents(Tarvik::List<Vector4>* inTangents)
{
    SetListForChannel(VertexAttribute::Tangent, inTangents);
}
void Mesh::SetColors(Tarvik::List<Color32>* inColors)
{
    SetListForChannel(VertexAttribute::Color, InternalVertexChannelType::Color, 4, inColors);
}
void Mesh::SetUVs(int32_t channel, Tarvik::List<Vector2>* uvs)
{
    // The 2 is the number of floats in a Vector2 and has to change along with the element type.
    // The channel argument counts from zero.
    SetUVsFromList(channel, 2, uvs);
}

// Gatekeeper for index access by sub-mesh: it logs the reason and returns false, and the callers
// then leave the mesh alone. Access is tested before the range, so an unreadable mesh reports that
// cause even if the index is wrong too. The triangles flag affects just the wording of the
// message.
bool Mesh::CheckSubmeshAccess(int32_t submesh, bool triangles)
{
    if (!get_canAccess())
    {
        PrintErrorCantAccessIndices();
        return false;
    }
    // With two sub-meshes, 0 and 1 pass while -1 and 2 are refused. The count is asked from the
    // engine at each check, so a change through set_subMeshCount takes effect at once.
    if (submesh >= 0 && submesh < get_subMeshCount())
        return true;
    const std::string text = std::string("Failed ") + (triangles ? "setting triangles" : "getting indices") +
                             ": the sub-mesh index is out of range.";
    // Passing the mesh along links the message to the object it concerns.
    Debug::LogError(Tarvik::String::New(text), this);
    return false;
}

void Mesh::SetIndicesImpl(int32_t submesh, MeshTopology topology, Tarvik::ArrayBase* indices, int32_t count,
                          bool calculateBounds, int32_t baseVertex)
{
    // Common end of the index setters. It makes no checks of its own, so callers test access and
    // the sub-mesh index beforehand.
    s_SetIndicesImpl(ToScriptingObject(this), submesh, static_cast<int32_t>(topology), H(indices), count,
                     calculateBounds, baseVertex);
}

void Mesh::set_triangles(Tarvik::Array<int32_t>* value)
{
    // Passes -1 in place of a sub-mesh index, which CheckSubmeshAccess would refuse, so access is
    // tested directly. Bounds are recalculated and the base vertex is 0.
    if (get_canAccess())
        SetIndicesImpl(-1, MeshTopology::Triangles, value, NoAllocHelpers::LengthOrZero(value), true, 0);
    else
        PrintErrorCantAccessIndices();
}

Tarvik::Array<int32_t>* Mesh::GetIndices(int32_t submesh, bool applyBaseVertex)
{
    // A refused request gives an empty array, so callers can loop over the result without a null
    // test; the reason is already in the log.
    if (!CheckSubmeshAccess(submesh, false))
        return Tarvik::Array<int32_t>::New(0);
    return FromScriptingObject<Tarvik::Array<int32_t>>(
        s_GetIndicesImpl(ToScriptingObject(this), submesh, applyBaseVertex));
}

void Mesh::SetTriangles(Tarvik::Array<int32_t>* triangles, int32_t submesh, bool calculateBounds, int32_t baseVertex)
{
    if (CheckSubmeshAccess(submesh, true))
        SetIndicesImpl(submesh, MeshTopology::Triangles, triangles, NoAllocHelpers::LengthOrZero(triangles),
                       calculateBounds, baseVertex);
}

void Mesh::SetTriangles(Tarvik::List<int32_t>* triangles, int32_t submesh, bool calculateBounds, int32_t baseVertex)
{
    // The list's backing array is handed over without a copy. It can be longer than the list, so
    // the count comes from the list; the array's own length would take in unused slots.
    if (CheckSubmeshAccess(submesh, true))
        SetIndicesImpl(submesh, MeshTopology::Triangles, NoAllocHelpers::ExtractArrayFromList(triangles),
                       NoAllocHelpers::LengthOrZero(triangles), calculateBounds, baseVertex);
}

int32_t Mesh::get_subMeshCount()
{
    return s_GetSubMeshCount(ToScriptingObject(this));
}

void Mesh::set_subMeshCount(int32_t value)
{
    s_SetSubMeshCount(ToScriptingObject(this), value);
}

Bounds Mesh::get_bounds()
{
    // Zeroed first, then filled by the engine through the pointer.
    Bounds bounds{};
    s_GetBounds(ToScriptingObject(this), reinterpret_cast<AABB*>(&bounds));
    return bounds;
}

void Mesh::set_bounds(Bounds value)
{
    // The value is this function's own copy, so its address remains valid for the length of the
    // call.
    s_SetBounds(ToScriptingObject(this), reinterpret_cast<const AABB*>(&value));
}

void Mesh::Clear()
{
    // Unlike the recalculation methods below, this goes to the engine without asking
    // get_canAccess.
    s_ClearImpl(ToScriptingObject(this), true);
}

void Mesh::RecalculateBounds()
{
    // Recalculation needs readable mesh data; when it is refused, the old bounds stay and the
    // message names the mesh.
    if (get_canAccess())
        s_RecalculateBoundsImpl(ToScriptingObject(this));
    else
        LogErrorWithName("Not allowed to call RecalculateBounds() on mesh '", this, "'");
}

void Mesh::RecalculateNormals()
{
    // Follows the same pattern as RecalculateBounds: the existing normals stay as they are when
    // access is refused.
    if (get_canAccess())
        s_RecalculateNormalsImpl(ToScriptingObject(this));
    else
        LogErrorWithName("Not allowed to call RecalculateNormals() on mesh '", this, "'");
}

void Mesh::MarkDynamic()
{
    // A refusal is silent here, in contrast to the two recalculation methods.
    if (get_canAccess())
        s_MarkDynamicImpl(ToScriptingObject(this));
}

// The engine holds the filter's mesh; this class keeps no copy, so each read asks the engine again
// and converts the handle back to a script Mesh.
Mesh* MeshFilter::get_sharedMesh()
{
    return FromScriptingObject<Mesh>(s_GetSharedMesh(ToScriptingObject(this)));
}

void MeshFilter::set_sharedMesh(Mesh* value)
{
    s_SetSharedMesh(ToScriptingObject(this), ToScriptingObject(value));
}

void MeshFilter::set_mesh(Mesh* value)
{
    // Uses an engine call of its own, separate from the one behind set_sharedMesh, so the two
    // setters are not interchangeable by name alone.
    s_SetMesh(ToScriptingObject(this), ToScriptingObject(value));
}
} // namespace ZorvaEngine

TARVIK_REGISTER_ENUM(ZorvaEngine::Rendering::VertexAttribute, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.Rendering",
                     "VertexAttribute");
TARVIK_REGISTER_ENUM(ZorvaEngine::MeshTopology, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "MeshTopology");

// The names given here are what the runtime uses to find the members, so renaming a C++ method
// must leave its text unchanged.
TARVIK_REGISTER(ZorvaEngine::Mesh, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Mesh")
{
    using ZorvaEngine::Mesh;
    using ZorvaEngine::Vector2;
    using ZorvaEngine::Vector3;
    using ZorvaEngine::Vector4;
    r.Method("get_vertices", &Mesh::get_vertices);
    r.Method("set_vertices", &Mesh::set_vertices);
    r.Method("get_normals", &Mesh::get_normals);
    r.Method("set_normals", &Mesh::set_normals);
    r.Method("get_tangents", &Mesh::get_tangents);
    r.Method("set_tangents", &Mesh::set_tangents);
    r.Method("get_uv", &Mesh::get_uv);
    r.Method("set_uv", &Mesh::set_uv);
    r.Method("get_uv2", &Mesh::get_uv2);
    r.Method("set_uv2", &Mesh::set_uv2);
    r.Method("get_uv3", &Mesh::get_uv3);
    r.Method("set_uv3", &Mesh::set_uv3);
    r.Method("get_uv4", &Mesh::get_uv4);
    r.Method("set_colors", &Mesh::set_colors);
    r.Method("get_colors32", &Mesh::get_colors32);
    r.Method("set_colors32", &Mesh::set_colors32);
    r.Method("SetVertices", &Mesh::SetVertices);
    r.Method("SetNormals", &Mesh::SetNormals);
    r.Method("SetTangents", &Mesh::SetTangents);
    r.Method("SetColors", &Mesh::SetColors);
    r.Method("SetUVs", &Mesh::SetUVs);
    r.Method("set_triangles", &Mesh::set_triangles);
    // GetIndices and SetTriangles are overloaded, and the casts choose which form each entry
    // refers to; both entries keep the same script name and differ in their parameters.
    r.Method("GetIndices", static_cast<Tarvik::Array<int32_t>* (Mesh::*)(int32_t)>(&Mesh::GetIndices));
    r.Method("GetIndices", static_cast<Tarvik::Array<int32_t>* (Mesh::*)(int32_t, bool)>(&Mesh::GetIndices));
    r.Method("SetTriangles",
             static_cast<void (Mesh::*)(Tarvik::Array<int32_t>*, int32_t, bool, int32_t)>(&Mesh::SetTriangles));
    r.Method("SetTriangles",
             static_cast<void (Mesh::*)(Tarvik::List<int32_t>*, int32_t, bool, int32_t)>(&Mesh::SetTriangles));
    r.Method("get_subMeshCount", &Mesh::get_subMeshCount);
    r.Method("set_subMeshCount", &Mesh::set_subMeshCount);
    r.Method("get_bounds", &Mesh::get_bounds);
    r.Method("set_bounds", &Mesh::set_bounds);
    r.Method("Clear", &Mesh::Clear);
    r.Method("RecalculateBounds", &Mesh::RecalculateBounds);
    r.Method("RecalculateNormals", &Mesh::RecalculateNormals);
    r.Method("MarkDynamic", &Mesh::MarkDynamic);
    r.Method("DefaultChannelDimension", &Mesh::DefaultChannelDimension);
    r.Method("UVIndexToChannel", &Mesh::UVIndexToChannel);
}
// Registered as nested in Mesh, matching the "Mesh/InternalVertexChannelType" spelling in the
// channel call signatures above.
TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::Mesh::InternalVertexChannelType, ZorvaEngine::Mesh,
                            ZorvaEngine::kCoreModuleImage, "InternalVertexChannelType");

TARVIK_REGISTER(ZorvaEngine::MeshFilter, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "MeshFilter")
{
    using ZorvaEngine::MeshFilter;
    r.Method("DontStripMeshFilter", &MeshFilter::DontStripMeshFilter);
    r.Method("get_sharedMesh", &MeshFilter::get_sharedMesh);
    r.Method("set_sharedMesh", &MeshFilter::set_sharedMesh);
    r.Method("set_mesh", &MeshFilter::set_mesh);
}
