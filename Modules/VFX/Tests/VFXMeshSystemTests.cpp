// Mesh systems: creation, bounds through the transform, the draw's sub-meshes and mirroring, and the material
// refresh that culled frames skip.

#include "Modules/VFX/Public/Systems/VFXMeshSystem.h"
#include "Modules/VFX/Public/VFXExpressionContainer.h"
#include "Modules/VFX/Public/VFXFrameBatch.h"
#include "Modules/VFX/Public/VisualEffect.h"
#include "Modules/VFX/Tests/VFXManagerTestSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/Shader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vfxtest
{
namespace
{
// Value words: the transform at 0 (16 words), the mesh at 16 (2 words), the mask at 18.
constexpr int32_t kTransformWord = 0;
// The matrix fills words 0 to 15, so 16 is the first free word. The mesh takes 16 and 17, which
// puts the mask at 18. SetValues writes at these offsets, so they have to agree with the
// valueIndex each expression gets in MeshAsset.
constexpr int32_t kMeshWord = 16;
constexpr int32_t kMaskWord = 18;

class VFXMeshSystemTest : public VFXManagerTest
{
protected:
    void SetUp() override
    {
        VFXManagerTest::SetUp();
        Manager();
        m_Objects.push_back(CreateObjectFromCode<::Shader>());
        m_Shader = static_cast<::Shader*>(m_Objects.back());
    }

    // Adds all three value expressions whatever the flags say; the flags decide just which of them
    // the system maps by name. Expression indices 0, 1 and 2 therefore stay the same when a
    // mapping is left out. Changes to the returned asset have to come before Effect() makes an
    // effect from it.
    VisualEffectAsset& MeshAsset(bool transform, bool mesh, bool mask)
    {
        VisualEffectAsset& asset = Asset();
        VisualEffectInfo& infos = asset.GetInfos();
        const int32_t types[3] = {kVFXValueMatrix4x4, kVFXValueMesh, kVFXValueUint32};
        const int32_t words[3] = {kTransformWord, kMeshWord, kMaskWord};
        for (int i = 0; i < 3; ++i)
        {
            VFXExpressionContainer::Expression expression;
            expression.op = kVFXValueOp;
            // A word offset into the effect's values, not the index of the expression: the mask is
            // expression 2 but word 18.
            expression.valueIndex = words[i];
            expression.data[3] = types[i];
            infos.m_Expressions.m_Expressions.push_back(expression);
        }
        infos.m_Expressions.Refresh();
        infos.m_CullingFlags = 0;
        VFXSystemDesc system;
        system.type = kVFXMeshSystem;
        if (transform)
            system.values.push_back(VFXMapping::Make("transform", 0));
        if (mesh)
            system.values.push_back(VFXMapping::Make("mesh", 1));
        if (mask)
            system.values.push_back(VFXMapping::Make("subMeshMask", 2));
        VFXTaskDesc task;
        task.type = 0x40000002;
        task.processor = PPtr<NamedObject>(m_Shader);
        system.tasks.push_back(task);
        asset.GetSystemDescs().push_back(system);
        return asset;
    }
    // A mesh of three one-triangle sub-meshes spanning (-1, -1, 0) to (1, 1, 0).
    Mesh& ThreeSubMeshes()
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        m_Objects.push_back(mesh);
        // Flat in z and centred on the origin, so a scaled and moved box can be worked out by
        // hand.
        const Vector3f positions[3] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0)};
        mesh->SetVertices(positions, 3);
        // The sub-meshes have to exist before SetIndices can fill them by index.
        mesh->SetSubMeshCount(3, false);
        const uint32_t indices[3] = {0, 1, 2};
        for (int s = 0; s < 3; ++s)
            mesh->SetIndices(indices, 3, s, kPrimitiveTriangles);
        return *mesh;
    }
    static VFXMeshSystem* System(VisualEffect& effect)
    {
        // Null when the description made no system, which is why the tests assert on the result
        // before using it. The cast relies on MeshAsset describing a single system, a mesh system.
        return effect.GetSystems().empty() ? nullptr : static_cast<VFXMeshSystem*>(effect.GetSystems()[0]);
    }
    // Writes straight into the effect's value words, so a test can change the inputs between two
    // calls without running an update. The mesh is stored as its instance ID, with 0 standing for
    // no mesh.
    static void SetValues(VisualEffect& effect, const Matrix4x4f& transform, Mesh* mesh, uint32_t mask)
    {
        VFXValueContainer& values = effect.GetValueContainer();
        std::memcpy(values.GetWords().data() + kTransformWord, &transform, sizeof(transform));
        values.SetObject(kMeshWord, mesh != nullptr ? mesh->GetInstanceID() : 0);
        values.GetWords()[kMaskWord] = mask;
    }
    static Matrix4x4f Scale(float x, float y, float z)
    {
        Matrix4x4f m = Matrix4x4f::identity;
        m.Get(0, 0) = x;
        m.Get(1, 1) = y;
        m.Get(2, 2) = z;
        return m;
    }

    ::Shader* m_Shader = nullptr;
};

TEST_F(VFXMeshSystemTest, ATransformIsRequiredAndAMissingMeshDrawsAndBoundsNothing)
{
    // The mesh and the mask are mapped here, so the missing transform alone keeps the system from
    // being made.
    EXPECT_TRUE(Effect(&MeshAsset(false, true, true)).GetSystems().empty());
    VisualEffect& effect = Effect(&MeshAsset(true, false, true));
    VFXMeshSystem* system = System(effect);
    ASSERT_NE(nullptr, system);
    MinMaxAABB box(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    system->ComputeBounds(box);
    // The box started as the single point at the origin, so a maximum still at zero shows that
    // nothing was added to it.
    EXPECT_EQ(Vector3f(0, 0, 0), box.m_Max);
    EXPECT_EQ(nullptr, system->GetRenderCallback(nullptr, 0).draw);
}

TEST_F(VFXMeshSystemTest, BoundsFollowTheTransformAndAZeroMaskDrawsNothing)
{
    VisualEffect& effect = Effect(&MeshAsset(true, true, true));
    VFXMeshSystem* system = System(effect);
    ASSERT_NE(nullptr, system);
    Mesh& mesh = ThreeSubMeshes();
    Matrix4x4f transform = Scale(2, 3, 1);
    // Row 0, column 3 holds the x translation. The mesh's x range of -1 to 1 becomes -2 to 2 by
    // the scale and then 8 to 12; y becomes -3 to 3 and z stays 0.
    transform.Get(0, 3) = 10;
    SetValues(effect, transform, &mesh, 0b101);
    const float inf = std::numeric_limits<float>::infinity();
    // An inverted box, with its minimum above its maximum, contributes nothing itself, so the
    // result holds the mesh's bounds alone.
    MinMaxAABB box(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    system->ComputeBounds(box);
    EXPECT_EQ(Vector3f(8, -3, 0), box.m_Min);
    EXPECT_EQ(Vector3f(12, 3, 0), box.m_Max);
    EXPECT_NE(nullptr, system->GetRenderCallback(nullptr, 0).draw);
    // The transform and mesh are unchanged, so the null draw that follows can come from the mask
    // alone.
    SetValues(effect, transform, &mesh, 0);
    EXPECT_EQ(nullptr, system->GetRenderCallback(nullptr, 0).draw);
}

TEST_F(VFXMeshSystemTest, TheDrawMirrorsOnlyForAnOddNegativeScale)
{
    VisualEffect& effect = Effect(&MeshAsset(true, true, true));
    VFXMeshSystem* system = System(effect);
    ASSERT_NE(nullptr, system);
    Mesh& mesh = ThreeSubMeshes();
    struct Case
    {
        Matrix4x4f transform;
        const char* type;
    };
    // One negative axis gives a negative determinant and turns the triangles' winding over, which
    // the draw reports as type 4. Two negative axes cancel out, (-1) * (-1) * 1 = 1, and leave
    // type 2.
    const Case cases[] = {{Scale(-1, 1, 1), "4"}, {Scale(-1, -1, 1), "2"}};
    for (const Case& c : cases)
    {
        // Bits 3 to 7 name sub-meshes this mesh doesn't have, and bit 1 is clear. The draw has to
        // cope with set bits beyond the three sub-meshes.
        SetValues(effect, c.transform, &mesh, 0b11111101);
        const VFXRenderCallback callback = system->GetRenderCallback(nullptr, 0);
        ASSERT_NE(nullptr, callback.draw);
        // Starts from a known matrix and type 0, then clears the log, so the call looked up below
        // was made by the draw and not by this set-up.
        m_Device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
        m_Device.ClearCalls();
        // Positions only: the mesh has no other stream.
        callback.draw(callback.userData, 1u);
        const std::string arguments = m_Device.LastArguments(kGfxOpSetWorldMatrixAndType);
        ASSERT_FALSE(arguments.empty());
        // The type is the last argument, so the text after the last space is compared. The check
        // for an empty string above stops first if the draw never set the matrix.
        EXPECT_EQ(c.type, arguments.substr(arguments.rfind(' ') + 1)) << arguments;
    }
}

TEST_F(VFXMeshSystemTest, OnlyVisibleFramesRefreshTheMaterialsAtStep100)
{
    VisualEffect& effect = Effect(&MeshAsset(true, true, true));
    VFXMeshSystem* system = System(effect);
    ASSERT_NE(nullptr, system);
    ASSERT_EQ(size_t(1), system->GetMaterials().size());
    VFXFrameBatch batch(kMemTempAlloc);
    VFXEvaluationContext context;
    context.culled = true;
    // Both updates go into the same batch without a reset. The count of 0 after the culled one
    // means that the single command found later belongs to the visible one.
    system->Update(context, batch);
    EXPECT_EQ(size_t(0), batch.GetUpdateList().GetCommandCount());
    context.culled = false;
    system->Update(context, batch);
    ASSERT_EQ(size_t(1), batch.GetUpdateList().GetCommandCount());
    EXPECT_EQ(100u, batch.GetUpdateList().GetKey(0));
}
} // namespace
} // namespace vfxtest
