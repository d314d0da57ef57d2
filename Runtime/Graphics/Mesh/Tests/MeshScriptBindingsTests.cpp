// The internal calls of script meshes: creation, channels and indices moved as script arrays, the sub-mesh
// count, readability, bounds, and the missing native mesh.

#include "Runtime/Export/Graphics/MeshBindings.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "ScriptAPI/Tests/ModuleScriptTest.h"

#include <gtest/gtest.h>

namespace
{
using namespace meshtest;

// The tests call the Mesh_CUSTOM_ functions with script objects and check the outcome on the
// native mesh that NativeOf finds. Script meshes must come from NewScriptMesh, because tear-down
// deletes only the natives of the meshes recorded there.
class MeshScriptBindingsTest : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        m_Scope = std::make_unique<MeshScriptScope>();
    }
    void TearDown() override
    {
        // The natives go first, while the scope still exists, and the base tear-down runs last, in
        // the reverse of set-up. NativeOf gives null for a mesh whose native a test has already
        // deleted, so the check keeps it from being deleted twice.
        for (ScriptingObjectPtr mesh : m_ScriptMeshes)
            if (Mesh* native = MeshScriptScope::NativeOf(mesh))
                DeleteObjectAndUnregister(native);
        m_ScriptMeshes.clear();
        m_Scope.reset();
        MeshTest::TearDown();
    }
    ScriptingObjectPtr NewScriptMesh()
    {
        ScriptingObjectPtr mesh = MeshScriptScope::NewScriptMesh();
        m_ScriptMeshes.push_back(mesh);
        return mesh;
    }
    // A script mesh holding a quad written through the channel and index calls.
    ScriptingObjectPtr NewScriptQuad()
    {
        ScriptingObjectPtr mesh = NewScriptMesh();
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        // Format 0 with 3 components matches the 12-byte Vector3 elements; the last 4 is the
        // number of elements to take.
        Mesh_CUSTOM_SetArrayForChannelImpl(mesh, kVertexChannelPosition, 0, 3,
                                           MeshScriptScope::ValueArray("Vector3", positions, 12, 4), 4);
        const int32_t indices[6] = {0, 1, 2, 2, 1, 3};
        // Sub-mesh -1 stands for the whole mesh, and true asks for the bounds to be updated.
        // EXPECT is used because a gtest ASSERT returns without a value, which a function that
        // returns the mesh can't do.
        EXPECT_TRUE(Mesh_CUSTOM_SetIndicesImpl(mesh, -1, kPrimitiveTriangles, MeshScriptScope::Int32Array(indices, 6),
                                               6, true, 0));
        return mesh;
    }

    std::unique_ptr<MeshScriptScope> m_Scope;
    std::vector<ScriptingObjectPtr> m_ScriptMeshes;
};
} // namespace

TEST_F(MeshScriptBindingsTest, TheConstructorsCallMakesAReadableMeshBoundToTheScriptObject)
{
    ScriptingObjectPtr script = NewScriptMesh();
    Mesh* mesh = MeshScriptScope::NativeOf(script);
    ASSERT_NE(nullptr, mesh);
    // The link has to hold both ways: NativeOf leads from the script object to the mesh, and the
    // mesh's handle leads back to the same object.
    EXPECT_EQ(script, mesh->GetScriptingHandle().Resolve());
    EXPECT_TRUE(Mesh_CUSTOM_get_canAccess(script));
    EXPECT_EQ(1, Mesh_CUSTOM_get_subMeshCount(script));
    EXPECT_NE(0u, mesh->GetMeshID());
}

TEST_F(MeshScriptBindingsTest, ChannelsGoInAndComeBackAsScriptArrays)
{
    ScriptingObjectPtr script = NewScriptQuad();
    Mesh* mesh = MeshScriptScope::NativeOf(script);
    // The arrays below have four elements to match this count, so the test stops here if the quad
    // was not built.
    ASSERT_EQ(4u, mesh->GetVertexCount());
    const ColorRGBA32 bytes[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {255, 0, 255, 0}};
    Mesh_CUSTOM_SetArrayForChannelImpl(script, kVertexChannelColor, 2, 4,
                                       MeshScriptScope::ValueArray("Color32", bytes, 4, 4), 4);
    const Vector3f uvw[4] = {{0, 0, 1}, {1, 0, 2}, {0, 1, 3}, {1, 1, 4}};
    // The third components run from 1 to 4, so a set cut down to two dimensions would show in the
    // read below.
    Mesh_CUSTOM_SetArrayForChannelImpl(script, kVertexChannelTexCoord2, 0, 3,
                                       MeshScriptScope::ValueArray("Vector3", uvw, 12, 4), 4);
    EXPECT_TRUE(Mesh_CUSTOM_HasChannel(script, kVertexChannelTexCoord2));
    EXPECT_FALSE(Mesh_CUSTOM_HasChannel(script, kVertexChannelNormal));
    // A negative channel is answered with false, like a channel the mesh lacks.
    EXPECT_FALSE(Mesh_CUSTOM_HasChannel(script, -1));

    const std::vector<ColorRGBA32> colors = MeshScriptScope::Elements<ColorRGBA32>(
        Mesh_CUSTOM_GetAllocArrayFromChannelImpl(script, kVertexChannelColor, 2, 4));
    ASSERT_EQ(4u, colors.size());
    EXPECT_EQ(7, colors[1].b);
    // The colours were stored as bytes and are now asked for as format 0, so the read converts
    // them: 255 in the last colour's red becomes 1.0.
    const std::vector<ColorRGBAf> floats = MeshScriptScope::Elements<ColorRGBAf>(
        Mesh_CUSTOM_GetAllocArrayFromChannelImpl(script, kVertexChannelColor, 0, 4));
    EXPECT_FLOAT_EQ(1.0f, floats[3].r);
    const std::vector<Vector3f> third = MeshScriptScope::Elements<Vector3f>(
        Mesh_CUSTOM_GetAllocArrayFromChannelImpl(script, kVertexChannelTexCoord2, 0, 3));
    EXPECT_FLOAT_EQ(4.0f, third[3].z);
    // Fewer components than stored may be asked for. Positions have three, the read takes two, and
    // vertex 3 at (1, 1, 0) comes back as (1, 1).
    const std::vector<Vector2f> flat = MeshScriptScope::Elements<Vector2f>(
        Mesh_CUSTOM_GetAllocArrayFromChannelImpl(script, kVertexChannelPosition, 0, 2));
    EXPECT_FLOAT_EQ(1.0f, flat[3].y);
    // Five components are more than a channel can give, and the result is a null array rather than
    // an empty one.
    EXPECT_EQ(nullptr, Mesh_CUSTOM_GetAllocArrayFromChannelImpl(script, kVertexChannelPosition, 0, 5));

    // Skin channels are not set this way, and a texture coordinate of one dimension is not set at all.
    Mesh_CUSTOM_SetArrayForChannelImpl(script, kVertexChannelBlendWeights, 0, 4,
                                       MeshScriptScope::ValueArray("Vector4", uvw, 12, 4), 4);
    EXPECT_EQ(1, m_Log->Count("Mesh component setting not implemented"));
    Mesh_CUSTOM_SetArrayForChannelImpl(script, kVertexChannelTexCoord3, 0, 1,
                                       MeshScriptScope::ValueArray("Vector3", uvw, 12, 4), 4);
    EXPECT_FALSE(mesh->GetVertexData().HasChannel(kVertexChannelTexCoord3));
    // A count beyond the array reads only what the array holds, which then mismatches the vertices.
    Mesh_CUSTOM_SetArrayForChannelImpl(script, kVertexChannelNormal, 0, 3,
                                       MeshScriptScope::ValueArray("Vector3", uvw, 12, 2), 4);
    // The array has 2 elements although the call says 4, so 2 normals meet 4 vertices and the
    // channel is refused with this message.
    EXPECT_EQ(1, m_Log->Count("Mesh.normals is out of bounds."));
}

TEST_F(MeshScriptBindingsTest, IndicesOfTheWholeMeshMakeOneSubMesh)
{
    ScriptingObjectPtr script = NewScriptQuad();
    Mesh* mesh = MeshScriptScope::NativeOf(script);
    // Three sub-meshes are set up first so that the whole-mesh call below has something to reduce
    // to one.
    Mesh_CUSTOM_set_subMeshCount(script, 3);
    EXPECT_EQ(3, Mesh_CUSTOM_get_subMeshCount(script));
    const int32_t indices[3] = {3, 2, 1};
    // The user is added after the quad is built, since building it asks for bounds and would
    // otherwise add to the count checked below.
    MeshUserComponent* user = NewUser(*mesh);
    ASSERT_TRUE(Mesh_CUSTOM_SetIndicesImpl(script, -1, kPrimitiveTriangles, MeshScriptScope::Int32Array(indices, 3), 3,
                                           false, 0));
    EXPECT_EQ(1, Mesh_CUSTOM_get_subMeshCount(script));
    EXPECT_EQ(0, user->Count("bounds")) << "bounds were not asked for";
    // The new indices differ from the quad's own six, so leftovers of the old buffer would fail
    // the comparison.
    EXPECT_EQ((std::vector<int32_t>{3, 2, 1}),
              MeshScriptScope::Elements<int32_t>(Mesh_CUSTOM_GetIndicesImpl(script, 0, true)));
    // Sub-mesh 5 of 1 gives an empty array and one logged error, not an exception.
    EXPECT_TRUE(MeshScriptScope::Elements<int32_t>(Mesh_CUSTOM_GetIndicesImpl(script, 5, true)).empty());
    EXPECT_EQ(1, m_Log->Count("Failed getting indices. Submesh index is out of bounds."));

    Mesh_CUSTOM_set_subMeshCount(script, -1);
    EXPECT_EQ(1, m_Log->Count("subMeshCount can't be set to negative value"));
    // The refused -1 leaves the count at 1, while 0 is a valid count and is taken below.
    EXPECT_EQ(1, Mesh_CUSTOM_get_subMeshCount(script));
    Mesh_CUSTOM_set_subMeshCount(script, 0);
    EXPECT_EQ(0, Mesh_CUSTOM_get_subMeshCount(script));
}

TEST_F(MeshScriptBindingsTest, BoundsNormalsClearingAndReadability)
{
    ScriptingObjectPtr script = NewScriptQuad();
    Mesh* mesh = MeshScriptScope::NativeOf(script);
    // The access error checked further down quotes this name.
    mesh->SetName("Board");
    // The box is unrelated to the quad's vertices, so it can only come back if the setter stored
    // it as given.
    AABB box{Vector3f(1, 2, 3), Vector3f(4, 5, 6)};
    Mesh_CUSTOM_set_bounds_Injected(script, &box);
    AABB read = {};
    Mesh_CUSTOM_get_bounds_Injected(script, &read);
    EXPECT_FLOAT_EQ(6.0f, read.m_Extent.z);
    Mesh_CUSTOM_RecalculateBoundsImpl(script);
    Mesh_CUSTOM_get_bounds_Injected(script, &read);
    // The quad spans 0 to 1 in x, which puts the centre at 0.5; the centre of 1 set by hand is
    // overwritten.
    EXPECT_FLOAT_EQ(0.5f, read.m_Center.x);
    Mesh_CUSTOM_RecalculateNormalsImpl(script);
    // The quad was written with positions only, so this channel comes from the recalculation.
    EXPECT_TRUE(Mesh_CUSTOM_HasChannel(script, kVertexChannelNormal));
    Mesh_CUSTOM_MarkDynamicImpl(script);
    EXPECT_NE(0, mesh->GetChangeFlags() & Mesh::kDynamicMesh);

    mesh->SetIsReadable(false);
    EXPECT_FALSE(Mesh_CUSTOM_get_canAccess(script));
    Mesh_CUSTOM_PrintErrorCantAccessChannel(script, kVertexChannelPosition);
    EXPECT_EQ(1, m_Log->Count("Not allowed to access vertices on mesh 'Board' (isReadable is false; Read/Write must be "
                              "enabled in import settings)"));
    // Clearing still works once the mesh is unreadable; only the vertex data goes, and the native
    // mesh stays for tear-down.
    Mesh_CUSTOM_ClearImpl(script, false);
    EXPECT_EQ(0u, mesh->GetVertexCount());
}

TEST_F(MeshScriptBindingsTest, AScriptMeshWithoutANativeOneRaisesANullReference)
{
    ScriptingObjectPtr script = NewScriptMesh();
    // Only the native half is deleted. The script object lives on, as when a script keeps a
    // reference to a destroyed mesh.
    DeleteObjectAndUnregister(MeshScriptScope::NativeOf(script));
    // Each call is wrapped so that RaisedBy can run it and hand back the exception it raised.
    const std::function<void()> calls[] = {
        [&] { Mesh_CUSTOM_get_subMeshCount(script); },
        [&] { Mesh_CUSTOM_get_canAccess(script); },
        [&] { Mesh_CUSTOM_ClearImpl(script, true); },
        [&] { Mesh_CUSTOM_GetIndicesImpl(script, 0, true); },
        [&] { Mesh_CUSTOM_SetArrayForChannelImpl(script, 0, 0, 3, nullptr, 0); },
    };
    for (const auto& call : calls)
        EXPECT_EQ("System.NullReferenceException", modulescripts::RaisedBy(call).className);
    // The exception is the whole report: none of the calls may log an error as well.
    EXPECT_EQ(0u, m_Log->Entries().size());
}
