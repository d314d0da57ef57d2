#include "Modules/UI/Tests/UITestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Runtime/Misc/EngineInitialization.h"

namespace
{
using namespace UI;

class CanvasRendererTest : public CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        m_Canvas = &NewCanvas("canvas", kRenderModeWorldSpace);
        m_Material = NewMaterial();
    }
    CanvasRenderData& List() { return m_Canvas->GetRenderData(); }
    GameObject& Root() { return m_Canvas->GetGameObject(); }

    Canvas* m_Canvas = nullptr;
    Material* m_Material = nullptr;
};

TEST_F(CanvasRendererTest, SettersOnlyRaiseBitsTheSyncCopiesOnce)
{
    CanvasRenderer& r = NewElement("e", Root(), Rectf(0, 0, 10, 10), m_Material, ColorRGBAf(1, 0, 0, 1));
    RunCanvasFrame();
    ASSERT_NE(nullptr, r.GetMainHandle().list);
    EXPECT_EQ(0, r.GetDirtyBits());
    const RenderInstruction& ri = List().instructions[size_t(r.GetMainHandle().instructionIndex)];
    EXPECT_EQ(1, ri.drawCount);
    EXPECT_EQ(m_Material->GetInstanceID(), ri.materials[0]);
    EXPECT_FLOAT_EQ(10.0f, ri.canvasBounds.max.x);
    EXPECT_TRUE(ri.flat);
    EXPECT_EQ(4u, List().totalVertices);
    EXPECT_EQ(6u, List().totalIndices);

    // The same colour again still raises the colour bit and the batch-invalidating bit.
    r.SetColor(ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(0x840, r.GetDirtyBits());
    EXPECT_EQ(1u, Manager().GetDirtyRendererCount(*m_Canvas));
    // An unchanged material count does nothing at all.
    RunCanvasFrame();
    r.SetMaterialCount(1);
    EXPECT_EQ(0, r.GetDirtyBits());
    EXPECT_EQ(0u, Manager().GetDirtyRendererCount(*m_Canvas));
}

TEST_F(CanvasRendererTest, MaterialSlotsOutOfRangeAreRefused)
{
    CanvasRenderer& r = NewElement("e", Root(), Rectf(0, 0, 10, 10), m_Material);
    RunCanvasFrame();
    Material* other = NewMaterial();
    LogCapture log;
    for (int32_t index : {-1, 1})
        r.SetMaterial(other, index);
    EXPECT_EQ(2, log.Count("Failed setting material. Index is out of bounds."));
    EXPECT_EQ(0, r.GetDirtyBits());
    EXPECT_EQ(m_Material, r.GetMaterial(0));
    EXPECT_EQ(nullptr, r.GetMaterial(1));
    // Setting the material it already has raises nothing.
    r.SetMaterial(m_Material, 0);
    EXPECT_EQ(0, r.GetDirtyBits());
    r.SetMaterial(other, 0);
    EXPECT_EQ(0x808, r.GetDirtyBits());
}

TEST_F(CanvasRendererTest, MeshesOfNineSubMeshesAndUnreadableMeshes)
{
    GameObject& go = NewUIObject("e", &Root());
    CanvasRenderer& r = AddComponent<CanvasRenderer>(go);
    r.SetMaterialCount(9);
    for (int i = 0; i < 9; ++i)
        r.SetMaterial(m_Material, i);
    Mesh* nine = NewQuadMesh(0, 0, 1, 1, 9);
    nine->SetName("nine");
    LogCapture log;
    r.SetMesh(nine);
    EXPECT_EQ(1, log.Count("Mesh 'nine' has more than the 8 submeshes. Extra submeshes will be ignored."));
    RunCanvasFrame();
    const RenderInstruction& ri = List().instructions[size_t(r.GetMainHandle().instructionIndex)];
    EXPECT_EQ(8, ri.drawCount);
    EXPECT_EQ(32u, List().totalVertices);
    // Eight draws, one batch (same material, same texture).
    ASSERT_EQ(1u, m_Canvas->GetBatchData().batches.size());

    Mesh* locked = NewQuadMesh(0, 0, 1, 1);
    locked->SetName("locked");
    locked->SetIsReadable(false);
    r.SetMesh(locked);
    EXPECT_EQ(1, log.Count("Mesh 'locked' is not readable and can not be used. The CanvasRenderer requires read "
                           "access to the mesh."));
    RunCanvasFrame();
    EXPECT_EQ(0, List().instructions[size_t(r.GetMainHandle().instructionIndex)].drawCount);
    EXPECT_EQ(0u, List().totalVertices);
    EXPECT_TRUE(m_Canvas->GetBatchData().batches.empty());
}

TEST_F(CanvasRendererTest, PopInstructionsDoubleAndCulledRenderersDropTheirShare)
{
    CanvasRenderer& a = NewElement("a", Root(), Rectf(0, 0, 10, 10), m_Material);
    CanvasRenderer& b = NewElement("b", Root(), Rectf(20, 0, 10, 10), m_Material);
    CanvasRenderer& c = NewElement("c", a.GetGameObject(), Rectf(40, 0, 10, 10), m_Material);
    RunCanvasFrame();
    EXPECT_EQ(12u, List().totalVertices);
    a.SetHasPopInstruction(true);
    a.SetPopMaterialCount(1);
    a.SetPopMaterial(m_Material, 0);
    RunCanvasFrame();
    EXPECT_EQ(16u, List().totalVertices);
    EXPECT_EQ(24u, List().totalIndices);
    ASSERT_NE(nullptr, a.GetPopHandle().list);
    // The pop instruction follows the element's subtree (its child c), before its sibling b.
    EXPECT_GT(a.GetPopHandle().instructionIndex, c.GetMainHandle().instructionIndex);
    EXPECT_LT(a.GetPopHandle().instructionIndex, b.GetMainHandle().instructionIndex);
    b.SetCull(true);
    RunCanvasFrame();
    EXPECT_EQ(12u, List().totalVertices);
}

TEST_F(CanvasRendererTest, InactiveRenderersKeepTheirBitsUntilActivated)
{
    CanvasRenderer& r = NewElement("e", Root(), Rectf(0, 0, 10, 10), m_Material);
    RunCanvasFrame();
    r.GetGameObject().Deactivate(0);
    EXPECT_EQ(nullptr, r.GetCanvas()) << "deactivation leaves the canvas";
    r.SetColor(ColorRGBAf(0, 1, 0, 1));
    r.SyncDirtyElements();
    EXPECT_NE(0, r.GetDirtyBits());
    r.GetGameObject().Activate();
    RunCanvasFrame();
    EXPECT_EQ(m_Canvas, r.GetCanvas());
    EXPECT_EQ(0, r.GetDirtyBits());
    EXPECT_FLOAT_EQ(1.0f, List().instructions[size_t(r.GetMainHandle().instructionIndex)].color.g);
}
} // namespace

namespace
{
TEST_F(CanvasRendererTest, ARendererOutlivesADisabledCanvasThatGoes)
{
    // A canvas that never joined its manager does not tell its renderers when it is destroyed.
    GameObject& holder = NewUIObject("holder", &Root());
    UI::Canvas& disabled = AddComponent<UI::Canvas>(holder);
    disabled.SetEnabled(false);
    GameObject& element = NewUIObject("e", &holder);
    UI::CanvasRenderer& r = AddComponent<UI::CanvasRenderer>(element);
    r.UpdateCanvasFromHierarchy();
    ASSERT_EQ(&disabled, r.GetCanvas());
    DestroyComponent(disabled);
    r.SetColor(ColorRGBAf(0, 1, 0, 1));
    r.SetHasPopInstruction(true);
    EXPECT_EQ(nullptr, r.GetCanvas());
    r.UpdateCanvasFromHierarchy();
    EXPECT_EQ(m_Canvas, r.GetCanvas()) << "the next canvas up takes it";
}
} // namespace

namespace
{
// Damaged scene data can leave a transform outside any hierarchy when its renderer wakes up (a renderer its
// game object does not list, added back by the repair): the renderer then has no transform changes to listen
// to, and waking and sleeping it must not touch a hierarchy.
TEST_F(CanvasRendererTest, ARendererOnATransformOutsideAnyHierarchyWakesAndGoesQuietly)
{
    GameObject& go = NewUIObject("detached");
    Transform& transform = *go.GetTransformPtr();
    transform.ReleaseTreeBlock();
    ASSERT_EQ(nullptr, transform.GetTransformAccessNoFence().hierarchy);
    AddComponent<CanvasRenderer>(go);
    go.SetActive(false);
    go.SetActive(true);
}
} // namespace

namespace
{
// Shutdown deletes what no scene root reaches (assets, and what damaged data left outside every root) in one
// batch, in whatever order the registry lists it: a renderer still registered with its transform must go
// before its game object.
TEST_F(CanvasRendererTest, AtShutdownARegisteredRendererLeftToTheAssetPassGoesBeforeItsGameObject)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GameObject& go = NewUIObject("left");
    CanvasRenderer& renderer = AddComponent<CanvasRenderer>(go);
    dynamic_array<Object*> batch(kMemTempAlloc);
    batch.push_back(&go);
    batch.push_back(go.GetTransformPtr());
    batch.push_back(&renderer);
    EXPECT_EXIT(
        {
            DeleteObjects(batch);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
