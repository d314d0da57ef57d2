// Compositor layers over a test block with the recording graphics device: the registration window and its
// checks, kept layers, buffer rotation, updates and the records the plug-in receives.

#include "Modules/VR/Tests/VRTestSupport.h"
#include "Modules/VR/XRCompositorLayerManager.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Collects what the manager sends through the two block callbacks: one entry in frames per submit
// call, one in registered per registration call. Tests read the counts as well as the contents.
struct Submitted
{
    std::vector<std::vector<CompositorLayerSubmit>> frames;
    std::vector<int32_t> registered;
    // What Registered hands back to the manager. 1 accepts the layers; a test sets 0 to act as a
    // plug-in that refuses them.
    int32_t answer = 1;
};
// The block's callbacks are plain function pointers without a context argument, so they reach the
// running fixture's record through this. SetUp points it at the fixture before the callbacks can
// run, and TearDown clears it.
Submitted* s_Submitted = nullptr;

// Copies the records into a vector of its own, so a test can still read them after the call has
// returned.
void Submit(const CompositorLayerSubmit* layers, int32_t count)
{
    s_Submitted->frames.emplace_back(layers, layers + count);
}

int32_t Registered(int32_t count)
{
    s_Submitted->registered.push_back(count);
    return s_Submitted->answer;
}

// Each test gets a fresh manager, a zeroed block and a recording graphics device. The block is the
// plug-in's side of the exchange: a test changes it, then calls Configured to make the manager
// read it again.
class XRCompositorLayerTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        s_Submitted = &m_Submitted;
        // The recording device goes in before the manager is built and before any layer texture is
        // made, so texture work lands on it.
        m_Gfx = std::make_unique<vrtest::RecordingGfxScope>();
        // The recording device renders into RGBA8 targets.
        m_SavedUsage = GetGraphicsCaps().formatUsage[kFormatRGBA8_UNorm];
        GetGraphicsCaps().formatUsage[kFormatRGBA8_UNorm] |= 1u << kUsageRender | 1u << kUsageSample;
        // Zeroing leaves every callback null and every count 0, so it has to come before the four
        // fields these tests use are filled in.
        std::memset(&m_Block, 0, sizeof(m_Block));
        m_Block.compositorLayerCount = 2;
        m_Block.compositorLayerBuffers = 2;
        m_Block.submitLayers = &Submit;
        m_Block.registerLayers = &Registered;
        m_Layers = std::make_unique<XRCompositorLayerManager>();
    }
    void TearDown() override
    {
        // The manager goes first, while the recording device that its textures were made on is
        // still installed. The saved format usage is then put back, so the added bits don't leak
        // into other tests.
        m_Layers.reset();
        GetGraphicsCaps().formatUsage[kFormatRGBA8_UNorm] = m_SavedUsage;
        m_Gfx.reset();
        s_Submitted = nullptr;
        EngineTest::TearDown();
    }
    // Reset comes before Configure so that layers and buffer counts from an earlier call in the
    // same test don't carry over.
    XRCompositorLayerManager& Configured()
    {
        m_Layers->Reset();
        m_Layers->Configure(m_Block);
        return *m_Layers;
    }
    // A count of -1 means the number of entries. Passing another count lets a test ask for more
    // layers than its array holds, and open plays the part of the registration window the device
    // keeps.
    bool Register(std::vector<CompositorLayerRegistration> entries, int32_t count = -1, bool open = true)
    {
        return m_Layers->RegisterLayers(entries.data(), entries.size(), count < 0 ? int32_t(entries.size()) : count,
                                        open, m_Block);
    }

    Submitted m_Submitted;
    uint32_t m_SavedUsage = 0;
    VRDeviceBlock m_Block;
    std::unique_ptr<vrtest::RecordingGfxScope> m_Gfx;
    std::unique_ptr<XRCompositorLayerManager> m_Layers;
};

TEST_F(XRCompositorLayerTest, RegistrationOutsideTheWindowChangesNothing)
{
    XRCompositorLayerManager& layers = Configured();
    LogCapture log;
    // The request itself is valid, so the closed window alone must account for the refusal; the
    // plug-in must not hear of it either.
    EXPECT_FALSE(Register({{64, 32, 1, 0}}, 1, false));
    EXPECT_EQ(log.Count("XRCompositorLayerManager: Not valid time for layer registration."), 1);
    EXPECT_EQ(layers.GetRegisteredCount(), 0);
    EXPECT_EQ(layers.GetLayer(0)->textureCount, 0);
    EXPECT_TRUE(m_Submitted.registered.empty());
    int32_t limits[2] = {};
    layers.GetLimits(limits);
    // The first limit is the block's compositorLayerCount as set in SetUp.
    EXPECT_EQ(limits[0], 2);
    EXPECT_EQ(limits[1], 8);
}

TEST_F(XRCompositorLayerTest, LayersGetNamedTexturesAndTheSameDescriptionKeepsThem)
{
    XRCompositorLayerManager& layers = Configured();
    ASSERT_TRUE(Register({{64, 32, 1, 0}, {16, 16, 1, 0}}));
    // The plug-in is told once, with the total of 2, not once for each layer.
    EXPECT_EQ(m_Submitted.registered, std::vector<int32_t>{2});
    ASSERT_EQ(layers.GetRegisteredCount(), 2);
    const XRCompositorLayer& first = *layers.GetLayer(0);
    ASSERT_EQ(first.textureCount, 2);
    // The name carries the layer index, then the buffer index: the second buffer of layer 0 is
    // idx0_buf1.
    EXPECT_EQ(std::string(first.textures[1]->GetName()), "XRLayer_idx0_buf1");
    EXPECT_EQ(std::string(layers.GetLayer(1)->textures[0]->GetName()), "XRLayer_idx1_buf0");
    EXPECT_EQ(first.textures[0]->GetWidth(), 64);
    EXPECT_EQ(first.textures[0]->GetHeight(), 32);
    EXPECT_EQ(first.textures[0]->GetRenderTextureDesc().depthFormat, 0);
    RenderTexture* kept = first.textures[0];

    // Gives layer 0 a pose and value that differ from the defaults, so the checks after the second
    // registration can tell a kept layer from a rebuilt one.
    CompositorLayerUpdate update{layers.GetLayerTexture(0), Vector3f(1, 2, 3), Vector3f(2, 2, 2),
                                 Quaternionf(0, 1, 0, 0), 5, 1};
    layers.UpdateLayer(0, update);
    ASSERT_TRUE(Register({{64, 32, 1, 0}, {16, 16, 1, 0}}));
    EXPECT_EQ(first.textures[0], kept);
    EXPECT_EQ(first.position.z, 3.0f);
    EXPECT_EQ(first.layerValue, 5);
    // A new size makes new textures and a fresh pose.
    ASSERT_TRUE(Register({{32, 32, 1, 0}}));
    // The request named one layer, so the second one from before is gone.
    EXPECT_EQ(layers.GetRegisteredCount(), 1);
    EXPECT_EQ(first.position.z, -1.5f);
    EXPECT_EQ(first.textures[0]->GetWidth(), 32);
}

// Every GetLayerTexture call moves on to the next buffer and returns it, so with two buffers the
// first call gives buffer 1, not 0.
TEST_F(XRCompositorLayerTest, BuffersTakeTurns)
{
    struct Case
    {
        int32_t blockBuffers;
        std::vector<int32_t> turns;
        int warnings;
    };
    // Counts of 1 to 3 are taken as they are; 0 and 5 give one warning and fall back to a single
    // buffer, which then comes back on each call. Three buffers wrap round: 1, 2, 0, 1.
    const Case cases[] = {
        {2, {1, 0, 1, 0}, 0},
        {1, {0, 0, 0}, 0},
        {3, {1, 2, 0, 1}, 0},
        {0, {0, 0}, 1},
        {5, {0, 0}, 1},
    };
    for (const Case& c : cases)
    {
        m_Block.compositorLayerBuffers = c.blockBuffers;
        LogCapture log;
        XRCompositorLayerManager& layers = Configured();
        EXPECT_EQ(log.Count("XRCompositorLayerManager: Requested layer RenderTexture count (" +
                            std::to_string(c.blockBuffers) + ") is invalid, reset to 1."),
                  c.warnings);
        ASSERT_TRUE(Register({{8, 8, 1, 0}})) << log.Console();
        const XRCompositorLayer& layer = *layers.GetLayer(0);
        for (int32_t turn : c.turns)
            EXPECT_EQ(layers.GetLayerTexture(0), layer.textures[turn]) << c.blockBuffers;
    }
}

TEST_F(XRCompositorLayerTest, InvalidRequestsAreReportedAndLeaveNoLayers)
{
    XRCompositorLayerManager& layers = Configured();
    {
        LogCapture log;
        // The first entry is valid, yet the bad colour format of entry 1 turns down the whole
        // request.
        EXPECT_FALSE(Register({{8, 8, 1, 0}, {8, 8, 1, -1}}));
        EXPECT_EQ(log.Count("XRCompositorLayerManager: Invalid color format index (-1) in registration request index "
                            "#1."),
                  1);
        EXPECT_EQ(layers.GetRegisteredCount(), 0);
        EXPECT_EQ(layers.GetLayerTexture(0), nullptr);
        EXPECT_EQ(log.Count("XRCompositorLayerManager: Invalid layer index (0) for texture request."), 1);
    }
    {
        LogCapture log;
        // Both kinds of excess succeed with a message. The second asks for 3 layers where the
        // block allows 2, and 2 are registered.
        EXPECT_TRUE(Register({{8, 8, 1, 0}}, 3));
        EXPECT_EQ(log.Count("XRCompositorLayerManager: More layers requested (3) to be registered than in the "
                            "registration array (1)."),
                  1);
        EXPECT_TRUE(Register({{8, 8, 1, 0}, {8, 8, 1, 0}, {8, 8, 1, 0}}));
        EXPECT_EQ(log.Count("XRCompositorLayerManager: More layers requested (3) to be registered than manager "
                            "supports (2)."),
                  1);
        EXPECT_EQ(layers.GetRegisteredCount(), 2);
    }
    {
        LogCapture log;
        layers.UpdateLayer(2, CompositorLayerUpdate{});
        EXPECT_EQ(log.Count("XRCompositorLayerManager: Invalid layer index (2) in update layer request."), 1);
        // A target that isn't the layer's texture is reported, but the pose is still taken: z
        // becomes -4.
        CompositorLayerUpdate wrong{nullptr, Vector3f(0, 0, -4), Vector3f(1, 1, 1), Quaternionf(0, 0, 0, 1), 2, 0};
        layers.UpdateLayer(1, wrong);
        EXPECT_EQ(log.Count("XRCompositorLayer: Incorrect target texture for layer index (1) in update layer "
                            "request."),
                  1);
        EXPECT_EQ(layers.GetLayer(1)->position.z, -4.0f);
    }
    // The plug-in refusing the layers leaves none.
    m_Submitted.answer = 0;
    // The entry is valid and two layers stood before this call, so the count of 0 shows that a
    // refusal clears those as well.
    EXPECT_FALSE(Register({{8, 8, 1, 0}}));
    EXPECT_EQ(layers.GetRegisteredCount(), 0);
}

TEST_F(XRCompositorLayerTest, ThePlugInGetsOneRecordPerLayerWithItsCurrentBuffer)
{
    XRCompositorLayerManager& layers = Configured();
    // With no layers registered the submit callback isn't called at all, not even with a count of
    // 0.
    layers.SubmitLayers(m_Block);
    EXPECT_TRUE(m_Submitted.frames.empty());
    ASSERT_TRUE(Register({{8, 8, 1, 0}, {4, 4, 1, 0}}));
    // Moves layer 1 on to its second buffer while layer 0 stays on its first, so the two records
    // must name different turns.
    RenderTexture* target = layers.GetLayerTexture(1);
    layers.UpdateLayer(1, CompositorLayerUpdate{target, Vector3f(0, 1, -2), Vector3f(3, 3, 1),
                                                Quaternionf(0, 0.70710678f, 0, 0.70710678f), 7, 1});
    layers.SubmitLayers(m_Block);
    ASSERT_EQ(m_Submitted.frames.size(), 1u);
    const std::vector<CompositorLayerSubmit>& records = m_Submitted.frames[0];
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].nativeTexture, layers.GetLayer(0)->textures[0]->GetNativeTexturePtr());
    // Layer 0 was never updated and is sent with its default pose and value.
    EXPECT_EQ(records[0].position.z, -1.5f);
    EXPECT_EQ(records[0].layerValue, 1);
    EXPECT_EQ(records[1].nativeTexture, target->GetNativeTexturePtr());
    EXPECT_EQ(records[1].layerValue, 7);
    EXPECT_EQ(records[1].layerFlag, 1);
    EXPECT_EQ(records[1].scale.x, 3.0f);
    EXPECT_EQ(records[1].reserved[0], 0);
    // Reset releases every texture: no layer is left to submit.
    layers.Reset();
    EXPECT_EQ(layers.GetRegisteredCount(), 0);
    EXPECT_EQ(layers.GetLayer(1)->textures[0], nullptr);
    layers.SubmitLayers(m_Block);
    EXPECT_EQ(m_Submitted.frames.size(), 1u);
}
} // namespace
