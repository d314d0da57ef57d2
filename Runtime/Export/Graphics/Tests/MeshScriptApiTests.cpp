// Script meshes built from arrays and lists through the script classes, the list and native-memory calls,
// the readable and sub-mesh checks of the script side and the data errors of the engine side, and mesh
// filters assigned from scripts.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Export/Graphics/MeshBindings.h"
#include "Runtime/Export/Graphics/NoAllocHelpersBindings.h"
#include "Runtime/Export/Graphics/Tests/ScriptGraphicsTestSupport.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "ScriptAPI/Core/UnsafeUtility.h"

#include <gtest/gtest.h>

// Counts "OnMeshFilterChanged" on its game object.
class ScriptFilterChangeCounter : public Component
{
    ZORVA_DECLARE_OBJECT(ScriptFilterChangeCounter, Component)
public:
    ScriptFilterChangeCounter(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    // Ties the mesh filter message to OnChanged; it takes effect through the class registration
    // below, which passes this function on.
    static void InitializeClass()
    {
        RegisterMessageCallback<&ScriptFilterChangeCounter::OnChanged>(kMeshFilterChanged);
    }
    void OnChanged() { ++changes; }
    // A running total that is never reset, so a test has to remember a starting value and compare
    // against that.
    int changes = 0;
};
// Without the initialiser given here the callback would not be registered and the counter would
// stay at 0.
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(ScriptFilterChangeCounter, 980301, kTypeNoFlags,
                                      &ScriptFilterChangeCounter::InitializeClass, nullptr, nullptr)
ZORVA_REGISTER_TEST_CLASS(ScriptFilterChangeCounter)

namespace
{
using scriptgraphics::ScriptGraphicsTest;

// Collects the conversions and small data builders shared by the mesh tests, some of which go
// through the script class while others call the native functions directly.
class MeshScriptApiTest : public ScriptGraphicsTest
{
protected:
    // Test files share compile units: the script names stay inside the fixture.
    using Color = ZorvaEngine::Color;
    using Color32 = ZorvaEngine::Color32;
    using Mesh = ZorvaEngine::Mesh;
    using NoAllocHelpers = ZorvaEngine::NoAllocHelpers;
    using Vector2 = ZorvaEngine::Vector2;
    using Vector3 = ZorvaEngine::Vector3;
    using VertexAttribute = ZorvaEngine::Rendering::VertexAttribute;
    // Turns a script array into the handle the native calls take. It is the same pointer under
    // another type, so nothing is copied. Tests use it to reach a native call without the script
    // side's checks in front of it.
    static ScriptingArrayPtr H(Tarvik::ArrayBase* array) { return reinterpret_cast<ScriptingArrayPtr>(array); }
    static ScriptingObjectPtr H(Tarvik::Object* object) { return reinterpret_cast<ScriptingObjectPtr>(object); }
    // Gives every element its own x and y, so a mix-up of elements would show: element 2 is (2, 4,
    // 1).
    static Tarvik::Array<Vector3>* Vectors3(int count)
    {
        auto* values = Tarvik::Array<Vector3>::New(count);
        for (int i = 0; i < count; ++i)
            (*values)[i] = Vector3(float(i), float(i) * 2, 1);
        return values;
    }
    // Reads the indices from the native mesh, which also works for meshes whose script getters
    // refuse access, and copies them into a std::vector so they can be compared in one step.
    static std::vector<uint32_t> Indices(::Mesh& mesh, int subMesh)
    {
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        mesh.GetIndices(indices, subMesh, false);
        return std::vector<uint32_t>(indices.begin(), indices.end());
    }
};

TEST_F(MeshScriptApiTest, ExtractArrayFromListGivesTheItemsArrayItselfOrNull)
{
    // Three items in a capacity of eight keep the two numbers apart in the checks below.
    Tarvik::List<Vector3>* list = ListOf<Vector3>({Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9)}, 8);
    ASSERT_EQ(8, list->Capacity());
    Tarvik::ArrayBase* items = NoAllocHelpers::ExtractArrayFromList(list);
    EXPECT_EQ(static_cast<Tarvik::ArrayBase*>(list->Items()), items);
    // The extracted array is the list's whole storage, so its length is the capacity 8 and not the
    // count 3. Callers have to take the number of valid items from the list.
    EXPECT_EQ(8, items->Length());
    EXPECT_EQ(nullptr, NoAllocHelpers::ExtractArrayFromList(nullptr));
    EXPECT_EQ(3, NoAllocHelpers::LengthOrZero(list));
    // The cast gives the null pointer a list type, from which the matching overload can be chosen.
    EXPECT_EQ(0, NoAllocHelpers::LengthOrZero(static_cast<Tarvik::List<Vector3>*>(nullptr)));
}

TEST_F(MeshScriptApiTest, FreeReleasesOnlyTempJobAndPersistentBlocks)
{
    using Zorva::Collections::Allocator;
    using Zorva::Collections::LowLevel::Unsafe::UnsafeUtility;
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemNativeArray);
    ASSERT_NE(nullptr, allocator);
    // Allocated before the count is read, so the block is included in live and its release shows
    // as live - 1.
    void* block = ZORVA_MALLOC(kMemNativeArray, 64);
    const uint32_t live = allocator->GetAllocationCount();
    const Allocator ignored[] = {Allocator::Invalid, Allocator::Temp};
    for (Allocator value : ignored)
    {
        // These two kinds must leave the memory alone. The same block is passed again on the next
        // turn and finally freed as Persistent, so a release here would make those later calls
        // free it twice.
        UnsafeUtility::Free(block, value);
        EXPECT_EQ(live, allocator->GetAllocationCount()) << int(value);
    }
    UnsafeUtility::Free(block, Allocator::Persistent);
    EXPECT_EQ(live - 1, allocator->GetAllocationCount());

    // A temporary job block goes under its own label; a null pointer is ignored.
    UnsafeUtility::Free(ZORVA_MALLOC(kMemTempJobAlloc, 32), Allocator::TempJob);
    UnsafeUtility::Free(nullptr, Allocator::Persistent);
    // Nothing is checked beyond the call returning.
    Zorva::Jobs::JobHandle::ScheduleBatchedJobs();
}

TEST_F(MeshScriptApiTest, SetVerticesReadsTheListCountInPlace)
{
    Mesh* mesh = NewMesh();
    // The capacity of 16 is well above the five items added, so a setter that used the array's
    // length would produce 16 vertices.
    Tarvik::List<Vector3>* list = Tarvik::New<Tarvik::List<Vector3>>(16);
    for (int i = 0; i < 5; ++i)
        list->Add(Vector3(float(i), 0, 0));
    // Remembered so the check after the call can tell whether the setter replaced or trimmed the
    // list's storage; it must do neither.
    Tarvik::Array<Vector3>* items = list->Items();
    mesh->SetVertices(list);
    EXPECT_EQ(5u, NativeOf(mesh).GetVertexCount());
    EXPECT_EQ(items, list->Items());
    EXPECT_EQ(16, list->Capacity());
    Tarvik::Array<Vector3>* read = mesh->get_vertices();
    ASSERT_EQ(5, read->Length());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(float(i), (*read)[i].x);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MeshScriptApiTest, ChannelSettersRefuseDataTheyCannotTake)
{
    struct Case
    {
        const char* what;
        std::function<void(Mesh*)> set;
        // An empty list means that the data is refused without any message.
        std::vector<std::string> errors;
    };
    // The cases that call the native function directly do so to pass dimensions and channels of
    // their own choosing.
    const Case cases[] = {
        {"three normals on four vertices",
         [](Mesh* m) { m->set_normals(Vectors3(3)); },
         {"Mesh.normals is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."}},
        {"texture coordinates of dimension 1",
         [](Mesh* m) { Mesh_CUSTOM_SetArrayForChannelImpl(H(m), 4, 0, 1, H(Vectors3(4)), 4); },
         {}},
        {"texture coordinates of dimension 5",
         [](Mesh* m) { Mesh_CUSTOM_SetArrayForChannelImpl(H(m), 5, 0, 5, H(Vectors3(4)), 4); },
         {}},
        {"blend weights",
         [](Mesh* m) { Mesh_CUSTOM_SetArrayForChannelImpl(H(m), 12, 0, 4, H(Vectors3(4)), 4); },
         {"Mesh component setting not implemented"}},
        {"texture coordinate index 8",
         [](Mesh* m) {
             // Four coordinates fit the four vertices, so the index 8 is the only thing wrong with
             // this call.
             m->SetUVs(8, ListOf<Vector2>({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)}, 4));
         },
         {"The texture coordinate index must be between 0 and 7."}},
    };
    for (const Case& c : cases)
    {
        Mesh* mesh = NewQuad();
        const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        // Valid normals are put in place first, so that a refused call, above all the one with
        // three normals, can be seen to leave the old data standing.
        NativeOf(mesh).SetNormals(normals, 4);
        // Taken after the normals are set. A refusal that had already added its channel to the
        // vertex layout would change this mask.
        const uint32_t channels = NativeOf(mesh).GetAvailableChannels();
        m_Log->Clear();
        c.set(mesh);
        EXPECT_EQ(c.errors, Errors()) << c.what;
        EXPECT_EQ(channels, NativeOf(mesh).GetAvailableChannels()) << c.what;
        Tarvik::Array<Vector3>* kept = mesh->get_normals();
        ASSERT_EQ(4, kept->Length()) << c.what;
        EXPECT_EQ(1.0f, (*kept)[3].z) << c.what;
    }
}

TEST_F(MeshScriptApiTest, SetUVsOfIndexOneFillsTheSecondTextureCoordinates)
{
    Mesh* mesh = NewQuad();
    // Four coordinates in a list with room for ten: the count has to match the vertices, the
    // capacity does not.
    mesh->SetUVs(1, ListOf<Vector2>({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(0.5f, 0.25f)}, 10));
    EXPECT_TRUE(NativeOf(mesh).GetVertexData().HasChannel(kVertexChannelTexCoord1));
    // Filling the second set must not create the first; the two channels are independent.
    EXPECT_FALSE(NativeOf(mesh).GetVertexData().HasChannel(kVertexChannelTexCoord0));
    // The property names count from one while SetUVs counts from zero, so uv2 is index 1.
    Tarvik::Array<Vector2>* uv2 = mesh->get_uv2();
    ASSERT_EQ(4, uv2->Length());
    EXPECT_EQ(0.25f, (*uv2)[3].y);
    // A channel the mesh lacks reads as an empty array, not as null, and logs no error.
    EXPECT_EQ(0, mesh->get_uv()->Length());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MeshScriptApiTest, IndexErrorsOfTheEngineSide)
{
    struct Case
    {
        std::vector<int32_t> indices;
        std::string error;
    };
    // The first list has seven indices, one more than two triangles need. The second has a valid
    // length but uses index 4, while four vertices allow 0 to 3.
    const Case cases[] = {
        {{0, 1, 2, 2, 1, 3, 0},
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {{0, 1, 2, 2, 1, 4},
         "Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 6, VertexCount: "
         "4"},
    };
    for (const Case& c : cases)
    {
        Mesh* mesh = NewQuad();
        m_Log->Clear();
        auto* list = Tarvik::New<Tarvik::List<int32_t>>(int32_t(c.indices.size()));
        for (int32_t index : c.indices)
            list->Add(index);
        mesh->SetTriangles(list, 0);
        EXPECT_EQ(std::vector<std::string>{c.error}, Errors());
        // These are the quad's original indices: a refused list must not be applied even in part,
        // although most of its entries are valid.
        EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 1, 3}), Indices(NativeOf(mesh), 0));
    }
}

TEST_F(MeshScriptApiTest, SubMeshMinusOneMakesOneSubMeshOfTheNewIndices)
{
    Mesh* mesh = NewQuad();
    // Three sub-meshes exist beforehand, so the call with -1 has to remove some and not merely
    // fill the first.
    mesh->set_subMeshCount(3);
    ASSERT_EQ(3, NativeOf(mesh).GetSubMeshCount());
    auto* indices = Tarvik::Array<int32_t>::New(3);
    (*indices)[0] = 3;
    (*indices)[1] = 2;
    (*indices)[2] = 1;
    // Sub-mesh -1 stands for the whole mesh: the old sub-meshes go, and one remains holding 3, 2,
    // 1. That order does not occur in the quad, so leftover indices would be noticed.
    EXPECT_TRUE(Mesh_CUSTOM_SetIndicesImpl(H(mesh), -1, 0, H(indices), 3, true, 0));
    EXPECT_EQ(1, mesh->get_subMeshCount());
    EXPECT_EQ((std::vector<uint32_t>{3, 2, 1}), Indices(NativeOf(mesh), 0));
}

TEST_F(MeshScriptApiTest, SubMeshAndReadableChecksOfTheScriptSide)
{
    // Shared by the index cases; the name in it is the one the loop gives to the mesh.
    const std::string notReadableIndices = "Not allowed to access triangles/indices on mesh 'Board' (isReadable is "
                                           "false; Read/Write must be enabled in import settings)";
    struct Case
    {
        const char* what;
        bool readable;
        std::function<void(Mesh*)> call;
        std::vector<std::string> errors;
    };
    // Order of checks matters for the unreadable SetTriangles case: sub-mesh 5 is out of range
    // too, yet only the readable error is expected, so that check has to come first. MarkDynamic
    // needs no access to the data and passes silently.
    const Case cases[] = {
        {"GetIndices(-1)",
         true,
         [](Mesh* m) { EXPECT_EQ(0, m->GetIndices(-1)->Length()); },
         {"Failed getting indices: the sub-mesh index is out of range."}},
        {"GetIndices of the sub-mesh count",
         true,
         [](Mesh* m) { EXPECT_EQ(0, m->GetIndices(1)->Length()); },
         {"Failed getting indices: the sub-mesh index is out of range."}},
        {"SetTriangles on sub-mesh 2",
         true,
         [](Mesh* m) { m->SetTriangles(Tarvik::Array<int32_t>::New(3), 2, true); },
         {"Failed setting triangles: the sub-mesh index is out of range."}},
        {"SetTriangles on an unreadable mesh",
         false,
         [](Mesh* m) { m->SetTriangles(Tarvik::Array<int32_t>::New(3), 5, true); },
         {notReadableIndices}},
        {"triangles on an unreadable mesh", false, [](Mesh* m) { m->set_triangles(nullptr); }, {notReadableIndices}},
        {"vertices of an unreadable mesh",
         false,
         [](Mesh* m) { EXPECT_EQ(0, m->get_vertices()->Length()); },
         {"Not allowed to access vertices on mesh 'Board' (isReadable is false; Read/Write must be enabled in import "
          "settings)"}},
        {"SetVertices on an unreadable mesh",
         false,
         [](Mesh* m) { m->SetVertices(Tarvik::New<Tarvik::List<Vector3>>()); },
         {"Not allowed to access vertices on mesh 'Board' (isReadable is false; Read/Write must be enabled in import "
          "settings)"}},
        {"RecalculateNormals on an unreadable mesh",
         false,
         [](Mesh* m) { m->RecalculateNormals(); },
         {"Not allowed to call RecalculateNormals() on mesh 'Board'"}},
        {"MarkDynamic on an unreadable mesh", false, [](Mesh* m) { m->MarkDynamic(); }, {}},
        {"subMeshCount = -1",
         true,
         [](Mesh* m) { m->set_subMeshCount(-1); },
         {"subMeshCount can't be set to negative value"}},
    };
    for (const Case& c : cases)
    {
        Mesh* mesh = NewQuad();
        mesh->set_name(Text("Board"));
        // Set after the quad is built and named, because the script setters refuse a mesh that is
        // not readable.
        NativeOf(mesh).SetIsReadable(c.readable);
        m_Log->Clear();
        c.call(mesh);
        EXPECT_EQ(c.errors, Errors()) << c.what;
        // The state is read from the native mesh, since the script getters would answer with an
        // empty array for the unreadable cases. Whatever the call was, four vertices, one sub-mesh
        // and six indices must remain.
        EXPECT_EQ(4u, NativeOf(mesh).GetVertexCount()) << c.what;
        EXPECT_EQ(1, NativeOf(mesh).GetSubMeshCount()) << c.what;
        EXPECT_EQ(6u, Indices(NativeOf(mesh), 0).size()) << c.what;
    }
}

TEST_F(MeshScriptApiTest, ClearNullTrianglesAndColours)
{
    Mesh* mesh = NewQuad();
    const uint32_t channels = NativeOf(mesh).GetAvailableChannels();
    mesh->Clear();
    EXPECT_EQ(0u, NativeOf(mesh).GetVertexCount());
    // Clear without an argument drops the vertices but keeps the vertex layout, so the channel
    // mask survives with a vertex count of 0.
    EXPECT_EQ(channels, NativeOf(mesh).GetAvailableChannels());

    // A fresh quad is needed, since the cleared one has no vertices left for the colours below to
    // match.
    mesh = NewQuad();
    // Null counts as an empty array here: one sub-mesh stays, without indices, and no error is
    // logged.
    mesh->set_triangles(nullptr);
    ASSERT_EQ(1, mesh->get_subMeshCount());
    EXPECT_TRUE(Indices(NativeOf(mesh), 0).empty());
    EXPECT_EQ(0, NativeOf(mesh).GetSubMesh(0).topology);

    auto* colors = Tarvik::Array<Color>::New(4);
    for (int i = 0; i < 4; ++i)
        (*colors)[i] = Color(1.0f, 0.5f, 0.0f, 0.25f);
    mesh->set_colors(colors);
    // Set as floats and read as bytes. 0.5 * 255 = 127.5 and 0.25 * 255 = 63.75, so the middle
    // values get a tolerance of 1, while 1 and 0 must give exactly 255 and 0.
    Tarvik::Array<Color32>* bytes = mesh->get_colors32();
    ASSERT_EQ(4, bytes->Length());
    EXPECT_EQ(255, (*bytes)[2].r);
    EXPECT_NEAR(128, (*bytes)[2].g, 1);
    EXPECT_EQ(0, (*bytes)[2].b);
    EXPECT_NEAR(64, (*bytes)[2].a, 1);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(MeshScriptApiTest, ChannelDefaultsAndTextureCoordinateChannels)
{
    struct Case
    {
        int32_t channel;
        int32_t dimension;
    };
    // Pairs of channel number and default component count, including the first and last texture
    // coordinate channels, 4 and 11.
    const Case cases[] = {{0, 3}, {1, 3}, {2, 4}, {3, 4}, {4, 2}, {11, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(c.dimension, Mesh::DefaultChannelDimension(VertexAttribute(c.channel))) << c.channel;
    // 12 is the first number after the texture coordinates and has no default, so it raises just
    // as -1 does.
    for (int32_t channel : {12, 13, -1})
        EXPECT_EQ("ArgumentException", Raised([&] { Mesh::DefaultChannelDimension(VertexAttribute(channel)); }).first)
            << channel;
    // Index 7 is the last valid one; 8 and -1 lie just outside. This function raises for them,
    // whereas SetUVs logs an error for index 8.
    EXPECT_EQ(VertexAttribute::TexCoord7, Mesh::UVIndexToChannel(7));
    for (int32_t index : {8, -1})
        EXPECT_EQ("ArgumentException", Raised([&] { Mesh::UVIndexToChannel(index); }).first) << index;
}

TEST_F(MeshScriptApiTest, MeshFilterAssignmentsFromScripts)
{
    ::GameObject& go = NewGameObject("Tile");
    ::MeshFilter& filter = AddComponent<::MeshFilter>(go);
    ::MeshRenderer& renderer = AddComponent<::MeshRenderer>(go);
    // Sits on the same game object as the filter, where the change message arrives.
    ScriptFilterChangeCounter& counter = AddComponent<ScriptFilterChangeCounter>(go);
    auto* script =
        static_cast<ZorvaEngine::MeshFilter*>(reinterpret_cast<Tarvik::Object*>(ScriptingWrapperFor(&filter)));
    ASSERT_NE(nullptr, Tarvik::As<ZorvaEngine::MeshFilter>(script));

    Mesh* mesh = NewQuad();
    script->set_sharedMesh(mesh);
    EXPECT_EQ(mesh, script->get_sharedMesh());
    // The renderer keeps its own pointer to the mesh, which has to follow the filter's
    // assignments.
    EXPECT_EQ(&NativeOf(mesh), renderer.GetCachedMesh());
    // The assignment above may already have been counted, so the loop measures from this value.
    const int changes = counter.changes;

    const std::pair<const char*, std::function<void()>> clears[] = {
        {"mesh = null", [&] { script->set_mesh(nullptr); }},
        {"sharedMesh = null", [&] { script->set_sharedMesh(nullptr); }},
    };
    int expected = changes;
    for (const auto& clear : clears)
    {
        // Assigning through mesh must not make a copy, as sharedMesh returns the same object. On
        // the first turn the filter already holds this mesh, and a message is expected all the
        // same.
        script->set_mesh(mesh);
        EXPECT_EQ(mesh, script->get_sharedMesh()) << clear.first;
        ++expected;
        clear.second();
        ++expected;
        EXPECT_EQ(nullptr, script->get_sharedMesh()) << clear.first;
        EXPECT_EQ(nullptr, filter.GetSharedMesh()) << clear.first;
        // A pointer left here after the filter was cleared would let the renderer go on using a
        // mesh it no longer has.
        EXPECT_EQ(nullptr, renderer.GetCachedMesh()) << clear.first;
        // Each turn sends two messages, one for the assignment and one for the clearing, which
        // makes changes + 4 after both turns.
        EXPECT_EQ(expected, counter.changes) << clear.first;
    }
    DestroyGameObject(go);
}

TEST_F(MeshScriptApiTest, MembersOfADestroyedMeshRaiseNullReference)
{
    Mesh* mesh = NewQuad();
    DeleteObjectAndUnregister(&NativeOf(mesh));
    // Deleting the native mesh also resets the pointer cached in the script object, so no stale
    // address remains for later calls.
    ASSERT_EQ(nullptr, mesh->GetCachedPtr());
    EXPECT_EQ("NullReferenceException", Raised([&] { mesh->get_subMeshCount(); }).first);
    EXPECT_EQ("NullReferenceException", Raised([&] { mesh->SetVertices(nullptr); }).first);
}
} // namespace
