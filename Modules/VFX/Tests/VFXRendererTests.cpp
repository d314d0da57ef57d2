// The effect's renderer: outputs sorted from the systems, visibility fed back to the component, render nodes
// that call the systems' draws, and world bounds from the local ones.

#include "Modules/VFX/Public/VFXRenderer.h"
#include "Modules/VFX/Tests/VisualEffectTestSupport.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vfxtest
{
namespace
{
// What the outputs' draws were called with: (system index, output index, argument).
struct DrawCall
{
    uint32_t system;
    uint32_t output;
    uint32_t argument;
    bool operator==(const DrawCall& other) const
    {
        return system == other.system && output == other.output && argument == other.argument;
    }
};
// The log is a function-local static because Draw is a plain callback with no fixture to write to.
// Every test in the process shares it, so TearDown has to empty it or the next comparison would
// see old draws.
std::vector<DrawCall>& Draws()
{
    static std::vector<DrawCall> draws;
    return draws;
}

// A system with outputs of the given priorities; each output's draw records itself.
class OutputSystem : public VFXSystem
{
public:
    OutputSystem(VisualEffect& owner, uint32_t index, std::vector<int32_t> priorities)
        : VFXSystem(owner, index), m_Priorities(std::move(priorities)), m_Keys(m_Priorities.size())
    {
        // The key's argument starts as 0 and stays 0 here; Draw fills it in on its own copy.
        for (size_t i = 0; i < m_Keys.size(); ++i)
            m_Keys[i] = {index, uint32_t(i), 0};
    }
    void Reset() override {}
    void Update(const VFXEvaluationContext&, VFXFrameBatch&) override {}
    // Entries go out in output order, not priority order, so any sorting seen in the tests is the
    // renderer's work. The material is null, which is what makes the empty material slots.
    void GetOutputs(dynamic_array<VFXRenderEntry>& entries) override
    {
        for (size_t i = 0; i < m_Priorities.size(); ++i)
            entries.push_back(VFXRenderEntry{nullptr, m_Priorities[i], this, uint32_t(i)});
    }
    // The user data points into m_Keys, which is never resized after construction, so the pointer
    // holds for as long as the system lives.
    VFXRenderCallback GetRenderCallback(Material*, uint32_t output) override
    {
        VFXRenderCallback callback;
        callback.draw = &Draw;
        callback.userData = output < m_Keys.size() ? &m_Keys[output] : nullptr;
        return callback;
    }
    static void Draw(void* userData, uint32_t argument)
    {
        // Copying the key leaves the stored one untouched, so the same output can be drawn again
        // with another argument.
        DrawCall call = *static_cast<DrawCall*>(userData);
        call.argument = argument;
        Draws().push_back(call);
    }

private:
    // Declared before m_Keys on purpose: members are initialised in this order, and m_Keys takes
    // its size from m_Priorities because the constructor's parameter has been moved from by then.
    std::vector<int32_t> m_Priorities;
    std::vector<DrawCall> m_Keys;
};

class VFXRendererTest : public VisualEffectTest
{
protected:
    void SetUp() override
    {
        // Node fills take the default material for an empty slot, made on first use: a test that makes it
        // removes it.
        const size_t before = Object::GetLoadedObjectCount();
        m_DefaultMaterial = Material::GetDefaultMaterial();
        // An unchanged object count means the material existed already, so it is not this test's
        // to destroy; the null tells TearDown to leave it alone. The comparison ends before the
        // base SetUp, whose own objects would otherwise upset the count.
        if (Object::GetLoadedObjectCount() == before)
            m_DefaultMaterial = nullptr;
        VisualEffectTest::SetUp();
    }
    void TearDown() override
    {
        // The fixture owns the systems made by Outputs. SetSystems is only lent the pointers, so
        // they are destroyed here, ahead of the base TearDown.
        for (VFXSystem* system : m_OwnSystems)
            DestroySystem(system);
        Draws().clear();
        VisualEffectTest::TearDown();
        if (m_DefaultMaterial != nullptr)
            DestroyObjectHighLevel(m_DefaultMaterial);
    }
    VFXSystem* Outputs(VisualEffect& owner, uint32_t index, std::vector<int32_t> priorities)
    {
        m_OwnSystems.push_back(ZORVA_NEW(OutputSystem, owner.GetMemoryLabel())(owner, index, std::move(priorities)));
        return m_OwnSystems.back();
    }
    static VFXRenderer& RendererOf(VisualEffect& effect)
    {
        VFXRenderer* renderer = effect.GetGameObject().QueryComponent<VFXRenderer>();
        // EXPECT and not ASSERT, since gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_NE(nullptr, renderer);
        return *renderer;
    }
    // The node count of one queue built for the renderer alone, with every node's draws called for each of
    // its materials with the argument 77.
    static int32_t BuildAndDraw(VFXRenderer& renderer)
    {
        renderertest::TestCulling culling;
        culling.Add(kSceneRangeDynamic, renderer);
        RenderNodeQueue queue(kMemRenderer);
        queue.Build(culling.Sources(), 0);
        const int32_t count = queue.GetNodeCount();
        for (int32_t n = 0; n < count; ++n)
        {
            const RenderNode& node = queue.GetNode(uint32_t(n));
            EXPECT_EQ(&VFXRenderer::DrawNodeMaterial, node.draw);
            // A node carries one material per output, so this loop is what reaches the separate
            // outputs: four outputs give four draws from a single node.
            for (int32_t m = 0; m < node.materialCount; ++m)
                node.draw(queue, uint32_t(n), 77, uint32_t(m));
            // The node is addressed by its index in the queue, so this has to come before the
            // queue is cleared.
            VFXRenderer::RunNodeFunctions(queue, uint32_t(n));
        }
        queue.Clear(false);
        return count;
    }

    std::vector<VFXSystem*> m_OwnSystems;
    Material* m_DefaultMaterial = nullptr;
};

TEST_F(VFXRendererTest, TheEffectAddsItsRendererWhoseNewStateHasShadowsOffAndMotionVectorMode1)
{
    VisualEffect& effect = Effect(&PlayingAsset());
    VFXRenderer& renderer = RendererOf(effect);
    EXPECT_EQ(2u, renderer.GetHideFlags());
    EXPECT_EQ(int32_t(kRendererVFX), int32_t(renderer.GetRendererType()));
    EXPECT_TRUE(effect.IsCulled());
    EXPECT_EQ(VFXRenderer::kNotVisible, renderer.GetVisibleFromFrame());

    // A renderer on an object without an effect has had no asset settings applied to it, so the
    // values read below are its own defaults.
    GameObject& go = NewGameObject("Bare", true);
    m_GameObjects.push_back(&go);
    VFXRenderer& bare = AddComponent<VFXRenderer>(go);
    EXPECT_EQ(0u, bare.GetShadowCastingMode());
    EXPECT_FALSE(bare.GetReceiveShadows());
    EXPECT_EQ(1u, bare.GetMotionVectorGenerationMode());
    EXPECT_EQ(0u, bare.GetReflectionProbeUsage());
}

TEST_F(VFXRendererTest, TheEffectAppliesItsAssetsSettingsAndSwitchesItsRendererWithItself)
{
    VisualEffectAsset& asset = PlayingAsset();
    // 6 is binary 110, and its low two bits are 10, hence the 2 expected below. The shadow mode's
    // 5 likewise reads back as 1, not as the number stored.
    asset.GetInfos().m_RendererSettings.motionVectorGenerationMode = 6;
    asset.GetInfos().m_RendererSettings.shadowCastingMode = 5;
    asset.GetInfos().m_RendererSettings.receiveShadows = true;
    VisualEffect& effect = Effect(&asset);
    VFXRenderer& renderer = RendererOf(effect);
    EXPECT_EQ(2u, renderer.GetMotionVectorGenerationMode()) << "the low two bits";
    EXPECT_EQ(1u, renderer.GetShadowCastingMode());
    EXPECT_TRUE(renderer.GetReceiveShadows());

    effect.SetEnabled(false);
    EXPECT_FALSE(renderer.GetSystemEnabled());
    effect.SetEnabled(true);
    EXPECT_TRUE(renderer.GetSystemEnabled());

    dynamic_array<VFXSystem*> systems(kMemTempAlloc);
    // The renderer is given an output by hand so that the list is not empty beforehand; otherwise
    // the final check could pass without anything having been cleared.
    systems.push_back(Outputs(effect, 10, {0}));
    renderer.SetSystems(systems);
    effect.OnAssetDestroyed();
    EXPECT_TRUE(renderer.GetOutputs().empty()) << "the asset's systems are gone: so are their outputs";
}

TEST_F(VFXRendererTest, OutputsSortByPriorityKeepingTheSystemsOrderAndDrawThroughTheirNode)
{
    VisualEffect& effect = Effect(&PlayingAsset());
    VFXRenderer& renderer = RendererOf(effect);
    dynamic_array<VFXSystem*> systems(kMemTempAlloc);
    systems.push_back(Outputs(effect, 10, {1, 0}));
    systems.push_back(Outputs(effect, 20, {0, 1}));
    renderer.SetSystems(systems);
    ASSERT_EQ(4u, renderer.GetOutputs().size());
    // Gathered in system order the outputs are (10,0) with priority 1, (10,1) with 0, (20,0) with
    // 0 and (20,1) with 1. Sorting puts the two zeros first, and ties keep their gathered order,
    // so 10 comes before 20 within both priorities. A sort that is not stable could swap them.
    const std::pair<uint32_t, uint32_t> expected[] = {{10, 1}, {20, 0}, {10, 0}, {20, 1}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expected[i].first, renderer.GetOutputs()[i].system->GetSystemIndex()) << i;
        EXPECT_EQ(expected[i].second, renderer.GetOutputs()[i].taskIndex) << i;
    }
    EXPECT_EQ(4, renderer.GetMaterialCount());
    EXPECT_EQ(kInstanceIDNone, renderer.GetMaterial(0)) << "an output without a material leaves its slot empty";

    // Invisible: no node. Visible in frame F: a node only from the manager's frame F + 1 on.
    EXPECT_EQ(0, BuildAndDraw(renderer));
    const uint32_t frame = m_Manager->GetFrameCounter();
    // The culled flag clears at once, but the renderer only notes the next frame as its first
    // visible one, so the build that follows in the same frame still gives no node.
    renderer.BecameVisible();
    EXPECT_FALSE(effect.IsCulled());
    EXPECT_EQ(frame + 1, renderer.GetVisibleFromFrame());
    EXPECT_EQ(0, BuildAndDraw(renderer));
    m_Manager->Update();
    ASSERT_EQ(frame + 1, m_Manager->GetFrameCounter());
    ASSERT_EQ(1, BuildAndDraw(renderer));
    // Material index m draws the output at sorted position m, and 77 is the argument passed by
    // BuildAndDraw. The earlier builds had no nodes and so logged nothing, which is why the whole
    // log can be compared.
    const std::vector<DrawCall> draws = {{10, 1, 77}, {20, 0, 77}, {10, 0, 77}, {20, 1, 77}};
    EXPECT_EQ(draws, Draws());

    renderer.BecameInvisible();
    EXPECT_TRUE(effect.IsCulled());
    EXPECT_EQ(0, BuildAndDraw(renderer));
    renderer.BecameVisible();
    // Becoming visible again waits for the next frame just as the first time did, so the counter
    // has to advance before a node is expected.
    m_Manager->Update();
    EXPECT_EQ(1, BuildAndDraw(renderer));
    // The renderer is still visible here, so the missing node can only come from the empty output
    // list.
    renderer.ClearOutputs();
    EXPECT_TRUE(renderer.GetOutputs().empty());
    EXPECT_EQ(0, BuildAndDraw(renderer)) << "no outputs, no node";
}

TEST_F(VFXRendererTest, WorldBoundsTakeTheAbsoluteAxesOfTheTransform)
{
    VisualEffect& effect = Effect(&PlayingAsset());
    VFXRenderer& renderer = RendererOf(effect);
    Transform& transform = *effect.GetGameObject().QueryComponent<Transform>();
    transform.SetLocalPosition(Vector3f(5, 0, 0));
    transform.SetLocalScale(Vector3f(2, 2, 2));
    transform.SetLocalRotation(EulerToQuaternion(Vector3f(0, 1.5707963f, 0)));
    // Scaling by 2 turns the extents (1, 2, 3) into (2, 4, 6), and the quarter turn about y swaps
    // x and z to give (6, 4, 2). The rotation has a negative entry between those axes, so without
    // absolute values one extent would come out negative. The position only moves the centre, to x
    // = 5.
    renderer.SetLocalBounds(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    AABB world;
    renderer.GetWorldAABB(world);
    // Compared with a tolerance because the angle is a rounded quarter turn in radians, which
    // leaves tiny remainders in the rotation.
    EXPECT_NEAR(5.0f, world.m_Center.x, 1e-4f);
    EXPECT_NEAR(6.0f, world.m_Extent.x, 1e-4f);
    EXPECT_NEAR(4.0f, world.m_Extent.y, 1e-4f);
    EXPECT_NEAR(2.0f, world.m_Extent.z, 1e-4f);
    AABB local;
    renderer.GetLocalAABB(local);
    EXPECT_EQ(Vector3f(1, 2, 3), local.m_Extent);

    // A changed box from the systems moves the renderer's bounds.
    Record().addBounds = true;
    // A box from the origin to (2, 4, 6) has centre and extent both equal to (1, 2, 3). The extent
    // already had that value from above, so the centre, until now at the origin, is the check that
    // shows the new box arrived.
    Record().bounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(2, 4, 6));
    effect.ProcessFrame(true, false, true, nullptr, 0.0f);
    EXPECT_EQ(Vector3f(1, 2, 3), renderer.GetLocalCentre());
    EXPECT_EQ(Vector3f(1, 2, 3), renderer.GetLocalExtent());
}
} // namespace
} // namespace vfxtest
