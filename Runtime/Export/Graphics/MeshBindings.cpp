/*
 * Serves the script-side mesh calls by moving whole channels and index lists between script arrays
 * and a native Mesh. The Mesh_CUSTOM_ functions are thin: apart from creation, each resolves the
 * script object through RunCheckedInternalCall and hands the Mesh to a helper or straight to one
 * of its methods. Incoming arrays pass through ElementsOf, which also corrects the count; outgoing
 * data is gathered in a temporary native buffer and then copied into a new script array. No state
 * is kept here between calls, so everything lasting lives in the Mesh.
 */
#include "Runtime/Export/Graphics/MeshBindings.h"

#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>

namespace
{
namespace mesh_bindings
{
// Indexed directly by channel number, so the order of the names must follow the channel
// enumeration: index 4 is "uv" and index 12 is "blend weights". A channel added to the enumeration
// without a name here would leave a null entry at the end.
const char* const kChannelNames[kVertexChannelCount] = {"vertices", "normals", "tangents",      "colors",       "uv",
                                                        "uv2",      "uv3",     "uv4",           "uv5",          "uv6",
                                                        "uv7",      "uv8",     "blend weights", "blend indices"};

// The first element of a script array, or null; count is cut to the elements the array holds.
const void* ElementsOf(ScriptingArrayPtr array, size_t elementSize, int32_t& count)
{
    // The count is zeroed together with the null result, because callers go on to use both and
    // must never pair a null pointer with a positive count.
    if (array == nullptr)
    {
        count = 0;
        return nullptr;
    }
    // The count is a reference, so the caller's own variable changes: 10 asked of a 6-element
    // array becomes 6, and -3 becomes 0.
    count = std::clamp(count, 0, int32_t(ScriptingArrayLength(array)));
    // With nothing to read, element 0 may not exist, so its address is not asked for.
    return count == 0 ? nullptr : ScriptingArrayElementPtr(array, int32_t(elementSize), 0);
}

// Copies the values bit for bit into a signed script array, so an index above 2147483647 would
// show up as negative. A missing element class is reported through the exception slot with a null
// result, and the caller just passes both on.
ScriptingArrayPtr Int32ArrayResult(const dynamic_array<uint32_t>& values, ScriptingExceptionPtr& exception)
{
    // The class cached by the scripting manager is preferred; the lookup by name covers both a
    // missing manager and a class it has not filled in.
    ScriptingManager* manager = GetScriptingManager();
    ScriptingClassPtr elementClass = manager != nullptr ? manager->GetCommonClasses().int32 : nullptr;
    if (elementClass == nullptr)
        elementClass = CorlibClassLookupRequired("System", "Int32");
    if (elementClass == nullptr)
    {
        exception = CreateArgumentException("Cannot unmarshal. No scripting class type for element!");
        return nullptr;
    }
    // The element size of 4 is that of both uint32_t and Int32, which is what lets one memcpy move
    // the whole list: 6 indices are 24 bytes.
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, 4, int64_t(values.size()));
    // An empty list still returns an array, of length zero; only the copy is skipped, as there is
    // no element 0 to address.
    if (array != nullptr && !values.empty())
        std::memcpy(ScriptingArrayElementPtr(array, 4, 0), values.data(), values.size() * 4);
    return array;
}
} // namespace mesh_bindings
} // namespace

using namespace mesh_bindings;

namespace MeshScripting
{
// The steps run in a fixed order: produce, reset, bind to the script object, awake. By the time
// AwakeFromLoad runs, the mesh has been reset and the script object is already attached to it.
Mesh* CreateMesh(ScriptingObjectPtr self)
{
    Mesh* mesh = static_cast<Mesh*>(
        Object::Produce(TypeOf<Mesh>(), TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    // On failure nothing has been attached yet, so the script object stays without a native mesh.
    if (mesh == nullptr)
        return nullptr;
    mesh->Reset();
    AttachScriptingWrapper(self, mesh);
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return mesh;
}

ScriptingArrayPtr GetIndices(Mesh& mesh, int32_t subMesh, bool applyBaseVertex, ScriptingExceptionPtr& exception)
{
    // The temporary list lives only for this call. The script receives a copy, so editing the
    // returned array does not change the mesh until it is set again.
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh.GetIndices(indices, subMesh, applyBaseVertex);
    return Int32ArrayResult(indices, exception);
}

const char* GetChannelName(int32_t channel)
{
    // The range is tested before the table is read, so -1 or 14 gives an empty string, never null,
    // and the result can go straight into a %s format.
    return channel >= 0 && channel < kVertexChannelCount ? kChannelNames[channel] : "";
}

void PrintErrorCantAccessChannel(Mesh& mesh, int32_t channel)
{
    // Only reports; whether access is allowed is not tested here. The formatted string is a
    // temporary that lasts until the end of this full statement, so the c_str() pointer stays
    // valid throughout the log call. The instance ID ties the entry to the mesh.
    ErrorStringObject(Format("Not allowed to access %s on mesh '%s' (isReadable is false; Read/Write must be enabled "
                             "in import settings)",
                             GetChannelName(channel), mesh.GetName())
                          .c_str(),
                      mesh.GetInstanceID());
}

bool HasChannel(Mesh& mesh, int32_t channel)
{
    // The range tests short-circuit, so the vertex data is never asked about a channel number
    // outside the enumeration; such a number simply reads as absent.
    return channel >= 0 && channel < kVertexChannelCount && mesh.GetVertexData().HasChannel(channel);
}

void SetSubMeshCount(Mesh& mesh, int32_t count)
{
    // A negative count is logged and the mesh keeps its sub-meshes. Zero is not an error and goes
    // through to the mesh.
    if (count < 0)
    {
        ErrorStringObject("subMeshCount can't be set to negative value", mesh.GetInstanceID());
        return;
    }
    mesh.SetSubMeshCount(count, true);
}
} // namespace MeshScripting

// Picks the setter and the element size by channel. The format matters only for colours and the
// dimension only for texture coordinates; the other channels ignore both.
void SetMeshComponentFromArrayFromScript(Mesh& mesh, int32_t channel, int32_t format, int32_t dimension,
                                         ScriptingArrayPtr values, int32_t count)
{
    // The element size is the channel's; the count is cut to the array before anything reads it.
    switch (channel)
    {
    case kVertexChannelPosition:
    {
        // The pointer is fetched in its own statement because ElementsOf also rewrites count.
        // Folded into the setter call, the two arguments could be evaluated in either order and
        // the uncut count might be passed. The 12 bytes are the three floats of a Vector3f.
        const void* data = ElementsOf(values, 12, count);
        mesh.SetVertices(static_cast<const Vector3f*>(data), uint32_t(count));
        return;
    }
    case kVertexChannelNormal:
    {
        const void* data = ElementsOf(values, 12, count);
        mesh.SetNormals(static_cast<const Vector3f*>(data), uint32_t(count));
        return;
    }
    case kVertexChannelTangent:
    {
        // Tangents have four floats each, hence 16 bytes where positions and normals have 12.
        const void* data = ElementsOf(values, 16, count);
        mesh.SetTangents(static_cast<const Vector4f*>(data), uint32_t(count));
        return;
    }
    case kVertexChannelColor:
    {
        // Any non-zero format means four-byte colours, and zero means four floats. The size chosen
        // here and the cast below test the same condition and have to change together.
        const void* data = ElementsOf(values, format != 0 ? 4 : 16, count);
        if (format != 0)
            mesh.SetColors32(static_cast<const ColorRGBA32*>(data), uint32_t(count));
        else
            mesh.SetColors(static_cast<const ColorRGBAf*>(data), uint32_t(count));
        return;
    }
    // Every other channel leaves the switch. Texture coordinates are caught by the range test that
    // follows, and whatever remains, such as blend weights, ends at the log entry.
    default:
        break;
    }
    if (channel >= kVertexChannelTexCoord0 && channel <= kVertexChannelTexCoord7)
    {
        // A dimension outside 2 to 4 returns without a log entry and leaves the channel as it was.
        if (dimension < 2 || dimension > 4)
            return;
        // The element size follows from the number of floats: dimension 3 gives 12 bytes. The
        // setter takes the coordinate set relative to the first, so kVertexChannelTexCoord0
        // becomes set 0.
        const void* data = ElementsOf(values, size_t(dimension) * 4, count);
        mesh.SetUVs(channel - kVertexChannelTexCoord0, static_cast<const float*>(data), dimension, uint32_t(count));
        return;
    }
    ErrorStringObject("Mesh component setting not implemented", mesh.GetInstanceID());
}

// Returns a freshly filled script array. Colours are handled first and ignore the dimension; all
// other channels are read as 32-bit floats and returned as vectors of that dimension.
ScriptingArrayPtr AllocExtractMeshComponentFromScript(Mesh& mesh, int32_t channel, int32_t format, int32_t dimension,
                                                      ScriptingExceptionPtr& exception)
{
    if (channel == kVertexChannelColor)
    {
        // The native type, the script class name and the byte size form one set: Color32 with 4
        // bytes here, Color with 16 below. The script array is filled from raw memory, so the
        // three must agree.
        if (format != 0)
        {
            dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
            mesh.GetColors32(colors);
            return ScriptingValueArrayResult("ZorvaEngine", "Color32", colors.data(), 4, colors.size(), exception);
        }
        dynamic_array<ColorRGBAf> colors(kMemTempAlloc);
        mesh.GetColors(colors);
        return ScriptingValueArrayResult("ZorvaEngine", "Color", colors.data(), 16, colors.size(), exception);
    }
    // The two null entries let the dimension itself be the index: 2 finds "Vector2" and 4 finds
    // "Vector4".
    static const char* const kVectors[5] = {nullptr, nullptr, "Vector2", "Vector3", "Vector4"};
    // Guards both the name table and the channel query below. A bad argument gives a null array
    // with no exception and no log entry.
    if (dimension < 2 || dimension > 4 || channel < 0 || channel >= kVertexChannelCount)
        return nullptr;
    const uint32_t vertexCount = mesh.GetVertexCount();
    // The buffer starts as zeros, so a channel the mesh lacks comes back as one zero vector per
    // vertex instead of null. 100 vertices of dimension 3 take 300 floats.
    dynamic_array<float> values(size_t(vertexCount) * dimension, 0.0f, kMemTempAlloc);
    if (mesh.GetVertexData().HasChannel(channel))
        ExtractVertexChannel(mesh.GetVertexData(), channel, kVertexFormatFloat32, uint8_t(dimension), values.data());
    // The length is given in vertices, not floats: the 300 floats of that example become 100
    // elements of 12 bytes.
    return ScriptingValueArrayResult("ZorvaEngine", kVectors[dimension], values.data(), size_t(dimension) * 4,
                                     vertexCount, exception);
}

bool SetMeshIndicesFromScript(Mesh& mesh, int32_t subMesh, int32_t topology, ScriptingArrayPtr indices, int32_t count,
                              bool calculateBounds, int32_t baseVertex)
{
    // The mesh is brought to one sub-mesh before the indices are stored, and the number is
    // rewritten because -1 is only a request, not a valid target.
    if (subMesh == -1)
    {
        mesh.SetSubMeshCount(1, true);
        subMesh = 0;
    }
    const void* data = ElementsOf(indices, 4, count);
    // The bounds flag is a negative one: it is added when calculateBounds is false and left out
    // when it is true.
    const uint32_t flags =
        Mesh::kIndicesMarkCollisionDirty | (calculateBounds ? 0u : uint32_t(Mesh::kIndicesDontRecalculateBounds));
    return mesh.SetIndices(data, uint32_t(count), subMesh, topology, uint32_t(baseVertex), flags);
}

void Mesh_CUSTOM_Internal_Create(ScriptingObjectPtr self)
{
    // Runs without the checked wrapper used elsewhere, because the script object has no native
    // mesh yet and the check would reject it. The returned pointer can be dropped since the
    // binding already links the two.
    MeshScripting::CreateMesh(self);
}

ScriptingArrayPtr Mesh_CUSTOM_GetIndicesImpl(ScriptingObjectPtr self, int32_t subMesh, bool applyBaseVertex)
{
    // The exception slot is handed on here, as building the result array may have to report a
    // missing element class.
    return RunCheckedInternalCall<Mesh, ScriptingArrayPtr>(
        self, [&](Mesh& mesh, ScriptingExceptionPtr& exception)
        { return MeshScripting::GetIndices(mesh, subMesh, applyBaseVertex, exception); });
}

bool Mesh_CUSTOM_SetIndicesImpl(ScriptingObjectPtr self, int32_t subMesh, int32_t topology, ScriptingArrayPtr indices,
                                int32_t arraySize, bool calculateBounds, int32_t baseVertex)
{
    // The exception slot is left unnamed because this path reports its outcome only through the
    // returned bool.
    return RunCheckedInternalCall<Mesh, bool>(
        self, [&](Mesh& mesh, ScriptingExceptionPtr&)
        { return SetMeshIndicesFromScript(mesh, subMesh, topology, indices, arraySize, calculateBounds, baseVertex); });
}

void Mesh_CUSTOM_PrintErrorCantAccessChannel(ScriptingObjectPtr self, int32_t channel)
{
    RunCheckedInternalCall<Mesh>(self, [&](Mesh& mesh, ScriptingExceptionPtr&)
                                 { MeshScripting::PrintErrorCantAccessChannel(mesh, channel); });
}

bool Mesh_CUSTOM_HasChannel(ScriptingObjectPtr self, int32_t channel)
{
    return RunCheckedInternalCall<Mesh, bool>(self, [&](Mesh& mesh, ScriptingExceptionPtr&)
                                              { return MeshScripting::HasChannel(mesh, channel); });
}

void Mesh_CUSTOM_SetArrayForChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format, int32_t dimension,
                                        ScriptingArrayPtr values, int32_t arraySize)
{
    RunCheckedInternalCall<Mesh>(
        self, [&](Mesh& mesh, ScriptingExceptionPtr&)
        { SetMeshComponentFromArrayFromScript(mesh, channel, format, dimension, values, arraySize); });
}

ScriptingArrayPtr Mesh_CUSTOM_GetAllocArrayFromChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format,
                                                           int32_t dimension)
{
    return RunCheckedInternalCall<Mesh, ScriptingArrayPtr>(
        self, [&](Mesh& mesh, ScriptingExceptionPtr& exception)
        { return AllocExtractMeshComponentFromScript(mesh, channel, format, dimension, exception); });
}

bool Mesh_CUSTOM_get_canAccess(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Mesh, bool>(self,
                                              [](Mesh& mesh, ScriptingExceptionPtr&) { return mesh.IsReadable(); });
}

int32_t Mesh_CUSTOM_get_subMeshCount(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Mesh, int32_t>(self, [](Mesh& mesh, ScriptingExceptionPtr&)
                                                 { return int32_t(mesh.GetSubMeshCount()); });
}

void Mesh_CUSTOM_set_subMeshCount(ScriptingObjectPtr self, int32_t count)
{
    RunCheckedInternalCall<Mesh>(self, [&](Mesh& mesh, ScriptingExceptionPtr&)
                                 { MeshScripting::SetSubMeshCount(mesh, count); });
}

void Mesh_CUSTOM_get_bounds_Injected(ScriptingObjectPtr self, AABB* ret)
{
    // The box is written inside the body, so when the script object has no native mesh, *ret keeps
    // whatever it held before.
    RunCheckedInternalCall<Mesh>(self, [&](Mesh& mesh, ScriptingExceptionPtr&) { *ret = mesh.GetLocalAABB(); });
}

void Mesh_CUSTOM_set_bounds_Injected(ScriptingObjectPtr self, const AABB* value)
{
    RunCheckedInternalCall<Mesh>(self, [&](Mesh& mesh, ScriptingExceptionPtr&) { mesh.SetBounds(*value); });
}

void Mesh_CUSTOM_ClearImpl(ScriptingObjectPtr self, bool keepVertexLayout)
{
    RunCheckedInternalCall<Mesh>(self, [&](Mesh& mesh, ScriptingExceptionPtr&) { mesh.Clear(keepVertexLayout); });
}

void Mesh_CUSTOM_RecalculateBoundsImpl(ScriptingObjectPtr self)
{
    RunCheckedInternalCall<Mesh>(self, [](Mesh& mesh, ScriptingExceptionPtr&) { mesh.RecalculateBounds(); });
}

void Mesh_CUSTOM_RecalculateNormalsImpl(ScriptingObjectPtr self)
{
    RunCheckedInternalCall<Mesh>(self, [](Mesh& mesh, ScriptingExceptionPtr&) { mesh.RecalculateNormals(); });
}

void Mesh_CUSTOM_MarkDynamicImpl(ScriptingObjectPtr self)
{
    RunCheckedInternalCall<Mesh>(self, [](Mesh& mesh, ScriptingExceptionPtr&) { mesh.MarkDynamic(); });
}

// A new call needs its function typedef, its Mesh_CUSTOM_ function and its Register_ declaration
// in the header plus a line here, all using the same method name.
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Mesh, Internal_Create)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Mesh, GetIndicesImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Mesh, SetIndicesImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Mesh, PrintErrorCantAccessChannel)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Mesh, HasChannel)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Mesh, SetArrayForChannelImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Mesh, GetAllocArrayFromChannelImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Mesh, get_canAccess)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Mesh, get_subMeshCount)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Mesh, set_subMeshCount)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Mesh, get_bounds_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Mesh, set_bounds_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Mesh, ClearImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Mesh, RecalculateBoundsImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Mesh, RecalculateNormalsImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Mesh, MarkDynamicImpl)
