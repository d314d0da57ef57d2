// The particle renderer as a stored component: older layouts upgraded on load, repaired settings, the mesh
// list refreshed from its references and the sprite-mask switch of its property sheet.

#include <gtest/gtest.h>

#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/Tests/ParticleSimulationSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

#include <vector>

using namespace particletest;

namespace
{
// The fields an older build stored, up to its version.
struct StoredParticleRenderer
{
    // The defaults describe a renderer in the newest layout used here; a test changes only what
    // its case needs. Lowering the version alone makes the same field values read as older data.
    int version = 6;
    uint16_t renderMode = 0;
    int32_t alignment = 0;
    Vector3f pivot = Vector3f(0, 0, 0);
    int32_t streamMask = 27;
    bool writeMask = false;
    // This and the colour-space byte are stored as 1 in every case, so a false result after
    // loading comes from the version and not from the stored value.
    uint8_t instancing = 1;
    uint8_t colorSpace = 1;
    uint8_t customStreams = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(renderMode, "m_RenderMode");
        transfer.Transfer(alignment, "m_RenderAlignment");
        transfer.Transfer(pivot, "m_Pivot");
        // The flag is held as a byte but stored under the type name bool, so the layout matches a
        // bool field.
        transfer.TransferWithTypeString(customStreams, "m_UseCustomVertexStreams", "bool");
        transfer.TransferWithTypeString(instancing, "m_EnableGPUInstancing", "bool");
        transfer.TransferWithTypeString(colorSpace, "m_ApplyActiveColorSpace", "bool");
        // Three one-byte fields come before this, so the stream is padded before the four-byte
        // mask that may follow.
        transfer.Align();
        // Leaving the field out altogether differs from storing 0: the version 2 case without a
        // mask expects the streams of mask 27.
        if (writeMask)
            transfer.Transfer(streamMask, "m_VertexStreamMask");
    }
};

class ParticleRendererComponentTest : public ParticleSimulationTest
{
protected:
    // The order matters: log capture ends, game objects go, then meshes, and the base class cleans
    // up last.
    void TearDown() override
    {
        m_Log.reset();
        // The renderers leave the meshes' user lists before the meshes go.
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectHighLevel(gameObject);
        // Emptied before the base TearDown runs, so the list no longer holds pointers to destroyed
        // objects.
        m_GameObjects.clear();
        for (Mesh* mesh : m_Meshes)
            DeleteObjectAndUnregister(mesh);
        ParticleSimulationTest::TearDown();
    }
    // Each call builds a new particle system, so no settings carry over between cases. The
    // reference is valid only while its game object lives, at the latest until TearDown.
    ParticleSystemRenderer& NewRenderer()
    {
        return *NewSystem().GetGameObject().QueryComponent<ParticleSystemRenderer>();
    }
    // A mesh of one or more sub-meshes of one triangle each.
    Mesh* NewMesh(const char* name, int subMeshes, bool readable = true)
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        // Registered right after creation, so TearDown deletes the mesh. A test that deletes one
        // itself must take it out of this list first, or it would be deleted twice.
        m_Meshes.push_back(mesh);
        mesh->SetName(name);
        // These corners span (0, 0, -1) to (2, 3, 0), the bounds the mesh list test expects.
        const Vector3f positions[3] = {{0, 0, 0}, {2, 0, 0}, {0, 3, -1}};
        mesh->SetVertices(positions, 3);
        mesh->SetSubMeshCount(subMeshes, true);
        const uint32_t indices[3] = {0, 1, 2};
        for (int s = 0; s < subMeshes; ++s)
            mesh->SetIndices(indices, 3, s, kPrimitiveTriangles);
        // Set last, once the vertices and indices are in place.
        mesh->SetIsReadable(readable);
        return mesh;
    }
    // Copies the codes into a vector of int, which compares directly with a case's expected list
    // in both order and length.
    static std::vector<int> Streams(const ParticleSystemRenderer& renderer)
    {
        const uint8_t* codes = renderer.GetVertexStreams();
        return std::vector<int>(codes, codes + renderer.GetVertexStreamCount());
    }
    std::unique_ptr<LogCapture> m_Log = std::make_unique<LogCapture>();
    std::vector<Mesh*> m_Meshes;
};

TEST_F(ParticleRendererComponentTest, OlderLayoutsAreUpgradedByTheirVersion)
{
    // Mode, mask and writeMask feed the stored data; the remaining members after the version are
    // the expected results.
    struct Case
    {
        const char* name;
        int version;
        uint16_t mode;
        int32_t streamMask;
        bool writeMask;
        std::vector<int> streams;
        bool customStreams;
        int32_t alignment;
        Vector3f pivot;
        bool instancing, colorSpace;
    };
    // One mask bit can yield several streams: 11 (bits 0, 1, 3) gives 0, 1, 3, while 27 adds bit 4
    // and gains both 4 and 5. The 14 bits of 0x3FFF give 23 entries, with 5 appearing twice. From
    // version 3 on no mask is stored, and four streams are expected.
    const Case cases[] = {
        {"current", 6, 0, 0, false, {0, 1, 3, 4}, false, 0, Vector3f(2, 4, 6), true, true},
        {"version 5 converts no colour", 5, 0, 0, false, {0, 1, 3, 4}, false, 0, Vector3f(2, 4, 6), true, false},
        {"version 4 draws without instancing", 4, 0, 0, false, {0, 1, 3, 4}, false, 0, Vector3f(2, 4, 6), false, false},
        {"version 3 stretched halves its pivot",
         3,
         1,
         0,
         false,
         {0, 1, 3, 4},
         false,
         0,
         Vector3f(1, 2, 3),
         false,
         false},
        {"version 3 mesh aligns locally", 3, 4, 0, false, {0, 1, 3, 4}, false, 2, Vector3f(2, 4, 6), false, false},
        {"version 2 mask 27 keeps custom streams off",
         2,
         0,
         27,
         true,
         {0, 1, 3, 4, 5},
         false,
         0,
         Vector3f(2, 4, 6),
         false,
         false},
        {"version 1 mask 11 turns custom streams on",
         1,
         0,
         11,
         true,
         {0, 1, 3},
         true,
         0,
         Vector3f(2, 4, 6),
         false,
         false},
        {"version 2 without a mask reads 27",
         2,
         0,
         0,
         false,
         {0, 1, 3, 4, 5},
         false,
         0,
         Vector3f(2, 4, 6),
         false,
         false},
        {"version 2 mask of every bit",
         2,
         0,
         0x3FFF,
         true,
         {0, 1, 2, 3, 4, 5, 5, 8, 9, 10, 11, 14, 12, 16, 15, 19, 31, 21, 22, 34, 38, 25, 27},
         false,
         0,
         Vector3f(2, 4, 6),
         false,
         false},
    };
    for (const Case& c : cases)
    {
        ParticleSystemRenderer& renderer = NewRenderer();
        StoredParticleRenderer stored;
        stored.version = c.version;
        stored.renderMode = c.mode;
        // Every case stores this pivot and alignment 0. The halved (1, 2, 3) and the alignment of
        // 2 therefore come from the version 3 upgrade, chosen by render mode 1 or 4.
        stored.pivot = Vector3f(2, 4, 6);
        stored.streamMask = c.streamMask;
        stored.writeMask = c.writeMask;
        ReadFromStoredLayout(stored, renderer, "ParticleSystemRenderer");
        EXPECT_EQ(c.streams, Streams(renderer)) << c.name;
        EXPECT_EQ(c.customStreams, renderer.GetUseCustomVertexStreams()) << c.name;
        EXPECT_EQ(c.alignment, renderer.GetRenderAlignment()) << c.name;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(c.pivot[axis], renderer.GetPivot()[axis]) << c.name;
        EXPECT_EQ(c.instancing, renderer.GetEnableGPUInstancing()) << c.name;
        EXPECT_EQ(c.colorSpace, renderer.GetApplyActiveColorSpace()) << c.name;
    }
}

TEST_F(ParticleRendererComponentTest, ConsistencyRepairsSizesFlipAndNormalDirection)
{
    struct Case
    {
        float minSize, maxSize;
        float expectedMin, expectedMax;
    };
    // NaN compares false with everything, so a range check built on comparisons can let it
    // through; it needs its own cases.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A negative or NaN minimum becomes 0, and a maximum that is NaN or below the minimum is
    // raised to it: 0.3 and 0.2 give 0.3 and 0.3. The last pair is valid and must stay unchanged.
    const Case cases[] = {
        {-1.0f, -2.0f, 0.0f, 0.0f}, {nan, 0.5f, 0.0f, 0.5f},  {0.3f, 0.2f, 0.3f, 0.3f},
        {0.1f, nan, 0.1f, 0.1f},    {0.1f, 0.4f, 0.1f, 0.4f},
    };
    for (const Case& c : cases)
    {
        ParticleSystemRenderer& renderer = NewRenderer();
        renderer.SetParticleSizeLimits(c.minSize, c.maxSize);
        // One axis below the range, one above and one NaN: the expected results are 0, 1 and 0.
        renderer.SetFlip(Vector3f(-1.0f, 2.0f, nan));
        renderer.CheckConsistency();
        EXPECT_EQ(c.expectedMin, renderer.GetMinParticleSize()) << c.minSize << " " << c.maxSize;
        EXPECT_EQ(c.expectedMax, renderer.GetMaxParticleSize()) << c.minSize << " " << c.maxSize;
        EXPECT_EQ(0.0f, renderer.GetFlip().x);
        EXPECT_EQ(1.0f, renderer.GetFlip().y);
        EXPECT_EQ(0.0f, renderer.GetFlip().z);
    }
}

TEST_F(ParticleRendererComponentTest, MeshListAcceptsReadableMeshesOfOneSubMesh)
{
    ParticleSystemRenderer& renderer = NewRenderer();
    Mesh* a = NewMesh("A", 1);
    Mesh* b = NewMesh("B", 2);
    Mesh* c = NewMesh("C", 1, false);
    // Slot 0 is left unset, so the reference slots and the accepted list number differently: A
    // sits in slot 1 but is accepted entry 0.
    renderer.SetMesh(1, a->GetInstanceID());
    renderer.SetMesh(2, b->GetInstanceID());
    renderer.SetMesh(3, c->GetInstanceID());
    renderer.UpdateCachedMeshes();
    EXPECT_EQ(a, renderer.GetAcceptedMesh(0));
    EXPECT_EQ(nullptr, renderer.GetAcceptedMesh(1));
    EXPECT_EQ(b->GetInstanceID(), renderer.GetMeshReference(2)) << "an unusable mesh stays referenced";
    EXPECT_EQ(kInstanceIDNone, renderer.GetMeshReference(3)) << "an unreadable mesh is dropped";
    EXPECT_EQ(1, m_Log->Count("Particle system meshes will only work with exactly one (1) sub mesh"));
    EXPECT_EQ(1, m_Log->Count("No mesh data available for mesh C on particle system Particles. Make sure Read/Write "
                              "Enabled is set in the importer to work on the particle system renderer"));
    EXPECT_EQ(Vector3f(0, 0, -1), renderer.GetMeshBoundsMin());
    EXPECT_EQ(Vector3f(2, 3, 0), renderer.GetMeshBoundsMax());

    // Deleting an accepted mesh empties its entry; nothing dangles.
    m_Meshes.erase(m_Meshes.begin());
    // A was created first, so the erased entry was its own, and TearDown will not delete it again.
    DeleteObjectAndUnregister(a);
    // No UpdateCachedMeshes call comes between, so the deletion itself has to clear the entry.
    EXPECT_EQ(nullptr, renderer.GetAcceptedMesh(0));
}

TEST_F(ParticleRendererComponentTest, StripMeshesBecomeTriangleLists)
{
    ParticleSystemRenderer& renderer = NewRenderer();
    Mesh* strip = NewMesh("Strip", 1);
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    strip->SetVertices(positions, 4);
    const uint32_t indices[4] = {0, 1, 2, 3};
    // Replaces the triangle that NewMesh set up. If the strip were refused, the checks below would
    // say nothing about strips, so the test stops here.
    ASSERT_TRUE(strip->SetIndices(indices, 4, 0, kPrimitiveTriangleStrip));
    renderer.SetMesh(0, strip->GetInstanceID());
    renderer.UpdateCachedMeshes();
    const dynamic_array<uint32_t>& triangles = renderer.GetStripIndices(0);
    // The strip has two windows, 0 1 2 and 1 2 3. The second is expected as 2 1 3, its first two
    // indices swapped, because winding alternates along a strip and both triangles must face the
    // same way.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 1, 3}), std::vector<uint32_t>(triangles.begin(), triangles.end()));
    // Degenerate windows are skipped.
    const uint32_t repeated[5] = {0, 1, 2, 2, 3};
    // The windows are 0 1 2, 1 2 2 and 2 2 3; the last two repeat an index and have no area, so
    // one triangle remains.
    ASSERT_TRUE(strip->SetIndices(repeated, 5, 0, kPrimitiveTriangleStrip));
    renderer.UpdateCachedMeshes();
    const dynamic_array<uint32_t>& fewer = renderer.GetStripIndices(0);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), std::vector<uint32_t>(fewer.begin(), fewer.end()));
}

TEST_F(ParticleRendererComponentTest, MaskInteractionSwitchesTheMaskProperty)
{
    // Only 1 and 2 switch the property on; 0 and the out-of-pattern 7 must both leave it at 0.
    for (int32_t mask : {0, 1, 2, 7})
    {
        ParticleSystemRenderer& renderer = NewRenderer();
        renderer.SetMaskInteraction(mask);
        renderer.AwakeFromLoad(kDefaultAwakeFromLoad);
        const ShaderPropertySheet* sheet = renderer.GetCustomProperties();
        ASSERT_NE(nullptr, sheet);
        const int32_t index = sheet->FindPropertyIndex(GetPropertyID("_MaskInteractionEnabled"), kShaderPropFloat);
        // The property must exist even when the mask is off, so a missing entry is not mistaken
        // for a stored 0.
        ASSERT_GE(index, 0);
        EXPECT_EQ(mask == 1 || mask == 2 ? 1.0f : 0.0f, sheet->GetFloat(index)) << mask;
    }
}
} // namespace
