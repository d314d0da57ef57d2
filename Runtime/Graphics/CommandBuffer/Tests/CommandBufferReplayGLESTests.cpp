// Command buffers replayed on Mesa: draws of renderers and meshes (also instanced), the state put back or left,
// temporary render textures and their lists, render-target references that cannot be resolved, camera and light
// events with their masks and profiling scopes, buffers at camera events drawing into the frame at their
// moment, and plug-in calls reaching their callbacks with the records they are given.

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxPluginEvents.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferExecution.h"
#include "Runtime/Graphics/CommandBuffer/RenderingEvents.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/LogStringOnce.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{
const shaderdraw::Pixel kBlue = {0, 0, 255, 255};
const shaderdraw::Pixel kRed = {255, 0, 0, 255};
const shaderdraw::Pixel kGreen = {0, 255, 0, 255};
const shaderdraw::Pixel kYellow = {255, 255, 0, 255};

// Fixture for replays into a 64 x 64 target. Tests record into buffers from NewBuffer, set a known
// device state with IdentityBackBuffer, call Replay and read pixels back. The fixture owns the
// creation reference of its buffers and drops it in TearDown.
class CommandBufferGLESTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        // Blits draw the full-target quad in the static quad format.
        ResolveStaticMeshVertexFormats();
        // Messages are posted once per text for as long as that memory lasts. Without this reset,
        // a text already posted by an earlier test would be missing here and a count of 1 would
        // fail.
        ClearLogStringOnce();
    }
    void TearDown() override
    {
        // Drops the reference that Create gave. Events and cameras that still list a buffer hold
        // references of their own.
        for (RenderingCommandBuffer* buffer : m_Buffers)
            buffer->Release();
        ClearStaticMeshVertexFormats();
        RenderLoopGLESTest::TearDown();
    }
    // The returned reference is to the buffer object and not to the vector's slot, so it stays
    // valid when later calls make m_Buffers grow.
    RenderingCommandBuffer& NewBuffer(const char* name)
    {
        m_Buffers.push_back(RenderingCommandBuffer::Create(kMemRenderer, name));
        return *m_Buffers.back();
    }
    // One replay outside any camera, with the target and matrices of ApplyPassWithIdentityView.
    void Replay(RenderingCommandBuffer& buffer, TempRTList* temporaries = nullptr)
    {
        // A fresh queue per replay, so nodes made for one replay are not seen by the next.
        RenderNodeQueue queue(kMemTempAlloc);
        ExecuteCommandBuffer(buffer, GetGlobalPassContext(), queue, false, temporaries, kComputeQueueGraphics, nullptr);
    }
    // With identity matrices, mesh coordinates are clip coordinates: -1..1 spans 64 pixels, and
    // the centre of pixel p lies at (p + 0.5) / 32 - 1. Pixel 32 is thus just right of the centre.
    // The expected pixels of the replay tests follow from this.
    void IdentityBackBuffer(const ColorRGBAf& background)
    {
        ClearTarget(background);
        m_Device->SetRenderTargets(BackBufferSetup());
        m_Device->SetViewport(RectInt(0, 0, 64, 64));
        m_Device->SetProjectionMatrix(Matrix4x4f::identity);
        m_Device->SetViewMatrix(Matrix4x4f::identity);
    }
    // Three sub-meshes side by side over -1..1, a third of the width each.
    Mesh& ThreeStrips()
    {
        Mesh* mesh = Track(CreateObjectFromCode<Mesh>());
        std::vector<Vector3f> corners;
        for (int i = 0; i < 3; ++i)
        {
            // Strip 0 runs from -1 to -1/3, strip 1 to 1/3 and strip 2 to 1. On 64 pixels the
            // borders fall near 21.3 and 42.7, so pixels 10, 32 and 54 lie well inside one strip
            // each.
            const float left = -1.0f + 2.0f * float(i) / 3.0f, right = left + 2.0f / 3.0f;
            corners.insert(corners.end(), {{left, -1, 0}, {right, -1, 0}, {right, 1, 0}, {left, 1, 0}});
        }
        mesh->SetVertices(corners.data(), uint32_t(corners.size()));
        mesh->SetSubMeshCount(3, false);
        for (uint32_t i = 0; i < 3; ++i)
        {
            // Each strip has four corners of its own. Strip 1 starts at vertex 4 and gets the
            // triangles 4, 6, 5 and 4, 7, 6, wound clockwise like the others.
            const uint32_t b = i * 4;
            const uint32_t triangles[6] = {b, b + 2, b + 1, b, b + 3, b + 2};
            EXPECT_TRUE(mesh->SetIndices(triangles, 6, int(i), kPrimitiveTriangles));
        }
        mesh->RecalculateBounds();
        return *mesh;
    }
    // Returns -1 for a property that was never set, which keeps "not set" apart from the values 0
    // and 1 the tests write.
    static float GlobalFloat(const char* name)
    {
        const int32_t offset = GetGlobalPassContext().m_Properties.FindPropertyOffset(GetPropertyID(name), 0);
        return offset >= 0 ? *GetGlobalPassContext().m_Properties.ValueAt<float>(uint32_t(offset)) : -1.0f;
    }

    std::vector<RenderingCommandBuffer*> m_Buffers;
};

// The renderer has sub-meshes 0 to 2 and the command asks for 7. The request is brought down to
// the last one, so the right strip turns red while the other two keep the blue background.
TEST_F(CommandBufferGLESTest, DrawRendererWithASubMeshPastTheLastDrawsTheLast)
{
    Mesh& strips = ThreeStrips();
    GameObject& go = NewGameObject("Strips");
    m_GameObjects.push_back(&go);
    MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
    renderer.SetMeshID(strips.GetInstanceID());
    RenderingCommandBuffer& buffer = NewBuffer("Renderer");
    // Records sub-mesh 7 and pass -1, the value these tests use when they do not pick a single
    // pass.
    buffer.AddDrawRenderer(renderer, Opaque(ColorRGBAf(1, 0, 0, 1)), 7, -1);
    IdentityBackBuffer(ColorRGBAf(0, 0, 1, 1));
    Replay(buffer);
    const std::vector<Pixel> pixels = CaptureAll();
    EXPECT_EQ(kBlue, At(pixels, 10, 32));
    EXPECT_EQ(kBlue, At(pixels, 32, 32));
    EXPECT_EQ(kRed, At(pixels, 54, 32)) << "sub-mesh 2 of 3";
}

// The quad is one unit wide. Moved by -0.5 it covers -1..0, pixels 0 to 31, and pixel 10 turns
// yellow. Unmoved it would cover pixels 16 to 47, so pixel 40 could be painted by the second draw
// alone and shows that the draw was refused.
TEST_F(CommandBufferGLESTest, DrawMeshDrawsWithItsMatrixAndRefusesAPassOutOfRangeOnce)
{
    RenderingCommandBuffer& buffer = NewBuffer("Mesh");
    Material* material = Opaque(ColorRGBAf(1, 1, 0, 1));
    Matrix4x4f left;
    left.SetTranslate(Vector3f(-0.5f, 0, 0));
    buffer.AddDrawMesh(QuadMesh(), left, material, 0, -1, nullptr);
    buffer.AddDrawMesh(QuadMesh(), Matrix4x4f::identity, material, 0, 3, nullptr);
    LogCapture log;
    // The second replay repeats the invalid draw, so a count of 1 proves that the message is not
    // posted per frame.
    for (int frame = 0; frame < 2; ++frame)
    {
        IdentityBackBuffer(ColorRGBAf(0, 0, 1, 1));
        Replay(buffer);
    }
    EXPECT_EQ(1, log.Count("RenderingCommandBuffer: invalid pass index 3 in DrawMesh"));
    const std::vector<Pixel> pixels = CaptureAll();
    EXPECT_EQ(kYellow, At(pixels, 10, 32));
    EXPECT_EQ(kBlue, At(pixels, 40, 32)) << "the draw with the invalid pass draws nothing";
}

// Runs the buffer with queue type 0 where Replay passes kComputeQueueGraphics. Two distinct
// messages are expected: one for the buffer's missing execution flag and one for its DrawMesh.
// They are warnings about the choice of queue and do not stop the draw.
TEST_F(CommandBufferGLESTest, OnAnAsyncQueueUnsuitableCommandsAreReportedOnceAndStillRun)
{
    RenderingCommandBuffer& buffer = NewBuffer("Async");
    buffer.AddDrawMesh(QuadMesh(), Matrix4x4f::identity, Opaque(ColorRGBAf(1, 0, 0, 1)), 0, -1, nullptr);
    buffer.AddSetGlobalFloat(GetPropertyID("_Async"), 1.0f);
    LogCapture log;
    for (int frame = 0; frame < 2; ++frame)
    {
        IdentityBackBuffer(ColorRGBAf(0, 0, 1, 1));
        RenderNodeQueue queue(kMemTempAlloc);
        ExecuteCommandBuffer(buffer, GetGlobalPassContext(), queue, false, nullptr, 0, nullptr);
    }
    EXPECT_EQ(1, log.Count("CommandBuffer 'Async' is being executed on an async compute queue but does not have the "
                           "CommandBufferExecutionFlag AsyncCompute. Use CommandBuffer.SetExecutionFlags() to fix "
                           "this."));
    // DrawMesh is the first record, so the name of the previous command is empty in the text.
    EXPECT_EQ(1, log.Count("Command buffer Async contains at least one command (command type: DrawMesh) that is not "
                           "suitable to be executed in async compute: (previous command: )"));
    // Two texts over two replays also shows that SetGlobalFloat was not reported; it would have
    // added a third.
    EXPECT_EQ(2u, log.Entries().size()) << "global properties may run on an async queue";
    EXPECT_EQ(kRed, At(CaptureAll(), 32, 32)) << "the draw ran all the same";
}

// Covers both sides of the rule for device state: matrices, targets and scissor are restored after
// a replay, the viewport is not. The two buffers are replayed in turn so that each checks its own
// part.
TEST_F(CommandBufferGLESTest, ReplayPutsBackTargetsAndMatricesButLeavesTheViewport)
{
    IdentityBackBuffer(ColorRGBAf(0, 0, 1, 1));
    Matrix4x4f view;
    // A view that differs from identity is needed here. The buffer sets identity matrices, so with
    // an identity view before the replay a missing restore would go unnoticed.
    view.SetTranslate(Vector3f(0, 0, -3));
    m_Device->SetViewMatrix(view);
    RenderingCommandBuffer& viewport = NewBuffer("Viewport");
    viewport.AddSetViewport(RectInt(4, 5, 20, 30));
    viewport.AddSetViewProjectionMatrices(&Matrix4x4f::identity, &Matrix4x4f::identity);
    Replay(viewport);
    EXPECT_EQ(RectInt(4, 5, 20, 30), m_Device->GetViewport());
    EXPECT_TRUE(CompareApproximately(view, m_Device->GetViewMatrix(), 1e-6f)) << "matrices are put back";

    RenderTextureDesc desc;
    desc.width = desc.height = 16;
    desc.flags = 0;
    RenderingCommandBuffer& target = NewBuffer("Target");
    target.AddGetTemporaryRT(GetPropertyID("_Scratch"), desc, 0, false);
    // The buffer does not release _Scratch and ends with it as target and the scissor on.
    // Restoring both is left to the replay, and the temporary goes back with the state's own list.
    target.AddSetRenderTarget(RenderingCommandBuffer::TempRT(GetPropertyID("_Scratch")));
    target.AddEnableScissor(RectInt(0, 0, 2, 2));
    Replay(target);
    EXPECT_TRUE(m_Device->IsActiveRenderSurfaceBackBuffer()) << "the back buffer is the target again";
    EXPECT_FALSE(m_Device->IsScissorEnabled());
}

// Compares the pool's lent count around replays. The same buffer is replayed first with the
// state's own list, where nothing stays lent, and then with the caller's list, where _Kept stays
// lent until the caller releases it.
TEST_F(CommandBufferGLESTest, TemporariesReturnToThePoolUnlessTheCallerKeepsTheList)
{
    RenderBufferManager::Textures& pool = GetRenderBufferManager().GetTextures();
    // The checks use the difference from this count, so textures already lent by the fixture do
    // not disturb them.
    const size_t lentBefore = pool.GetLentCount();
    RenderTextureDesc desc;
    desc.width = desc.height = 8;
    desc.flags = 0;
    const int32_t name = GetPropertyID("_Kept");
    RenderingCommandBuffer& make = NewBuffer("Make");
    make.AddGetTemporaryRT(name, desc, 0, false);
    make.AddGetTemporaryRT(GetPropertyID("_Released"), desc, 0, false);
    make.AddReleaseTemporaryRT(GetPropertyID("_Released"));
    // Releasing a name that was never made must pass without a message; the log is checked after
    // the replays.
    make.AddReleaseTemporaryRT(GetPropertyID("_NeverMade"));
    LogCapture log;
    Replay(make);
    EXPECT_EQ(lentBefore, pool.GetLentCount()) << "the state's own list goes back to the pool";

    TempRTList kept(kMemTempAlloc);
    Replay(make, &kept);
    // Two temporaries were made and _Released was given back by its command, which also removed
    // its entry, so one is left.
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ(lentBefore + 1, pool.GetLentCount());
    RenderingCommandBuffer& use = NewBuffer("Use");
    use.AddSetGlobalTexture(GetPropertyID("_Bound"), RenderingCommandBuffer::TempRT(name));
    // The second buffer makes no temporary itself. It finds _Kept because both replays were given
    // the same list.
    Replay(use, &kept);
    EXPECT_TRUE(log.Entries().empty()) << "found by name in the next buffer; releasing an unknown name is silent";
    ReleaseTemporaryRTs(kept);
    EXPECT_EQ(lentBefore, pool.GetLentCount());
    EXPECT_TRUE(kept.empty());
}

// Five 16 x 16 temporaries: A and B are cleared red by one clear, C green and D blue. C is then
// copied whole to E, and a corner of A goes into D. The caller's list keeps them alive so that
// they can be read after the replay.
TEST_F(CommandBufferGLESTest, MultipleTargetsClearTogetherAndCopiesMoveWholeTexturesOrRegions)
{
    RenderTextureDesc desc;
    desc.width = desc.height = 16;
    desc.flags = 0;
    const int32_t a = GetPropertyID("_A"), b = GetPropertyID("_B"), c = GetPropertyID("_C"), d = GetPropertyID("_D"),
                  e = GetPropertyID("_E");
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
    RenderingCommandBuffer& buffer = NewBuffer("Copies");
    for (int32_t name : {a, b, c, d, e})
        buffer.AddGetTemporaryRT(name, desc, 0, false);
    const rcb::RTRef both[2] = {RenderingCommandBuffer::TempRT(a), RenderingCommandBuffer::TempRT(b)};
    // Both colour targets are bound together, so the single clear that follows has to reach A and
    // B. Reading B shows that the second binding was not ignored.
    buffer.AddSetRTBuffers(both, 2, RenderingCommandBuffer::TempRT(a));
    buffer.AddClearRenderTarget(kGfxClearColor, red, 1.0f, 0);
    buffer.AddSetRenderTarget(RenderingCommandBuffer::TempRT(c));
    buffer.AddClearRenderTarget(kGfxClearColor, green, 1.0f, 0);
    buffer.AddSetRenderTarget(RenderingCommandBuffer::TempRT(d));
    buffer.AddClearRenderTarget(kGfxClearColor, blue, 1.0f, 0);
    buffer.AddCopyTexture(RenderingCommandBuffer::TempRT(c), RenderingCommandBuffer::TempRT(e));
    // The 4 x 4 region lands at 8..11 in both directions of D. Pixel 9,9 is inside it and turns
    // red; 13,13 lies past it and 2,2 before it, so both stay blue.
    buffer.AddCopyTextureRegion(RenderingCommandBuffer::TempRT(a), RectInt(0, 0, 4, 4),
                                RenderingCommandBuffer::TempRT(d), 8, 8);
    TempRTList kept(kMemTempAlloc);
    IdentityBackBuffer(ColorRGBAf(0, 0, 0, 1));
    Replay(buffer, &kept);
    ASSERT_EQ(5u, kept.size());
    const auto read = [&](int32_t name, int x, int y)
    {
        for (const TempRTPair& pair : kept)
            if (pair.nameID == name)
            {
                // Reading goes through the active target, so this changes the device state; the
                // reset to null after the checks undoes it.
                RenderTexture::SetActive(pair.texture);
                return ReadTargetPixel(*m_Device, x, y);
            }
        return Pixel{};
    };
    EXPECT_EQ(kRed, read(a, 5, 5)) << "the first of two targets";
    EXPECT_EQ(kRed, read(b, 5, 5)) << "the second target";
    EXPECT_EQ(kGreen, read(e, 5, 5)) << "the whole copy of C";
    EXPECT_EQ(kRed, read(d, 9, 9)) << "the region of A";
    EXPECT_EQ(kBlue, read(d, 13, 13));
    EXPECT_EQ(kBlue, read(d, 2, 2));
    // The last texture read must stop being the active target before it goes back to the pool.
    RenderTexture::SetActive(nullptr);
    ReleaseTemporaryRTs(kept);
}

// There is no camera here, so the built-in table stays null. Type 3 and the unknown name each warn
// once over two replays, while the null camera target is accepted silently. That makes two entries
// in the log and not three.
TEST_F(CommandBufferGLESTest, UnresolvedTargetsWarnOnceAndStatesOutsideAReplayRefuseEveryTime)
{
    RenderingCommandBuffer& buffer = NewBuffer("Depth");
    buffer.AddSetRenderTarget(RenderingCommandBuffer::BuiltinRT(kBuiltinRTDepth));
    buffer.AddSetRenderTarget(RenderingCommandBuffer::TempRT(GetPropertyID("_Missing")));
    // The back buffer is a valid camera target.
    buffer.AddSetRenderTarget(RenderingCommandBuffer::BuiltinRT(kBuiltinRTCameraTarget));
    LogCapture log;
    IdentityBackBuffer(ColorRGBAf(0, 0, 1, 1));
    Replay(buffer);
    Replay(buffer);
    EXPECT_EQ(1, log.Count("CommandBuffer: built-in render texture type 3 not found while executing Depth "
                           "(SetRenderTarget)"));
    EXPECT_EQ(1, log.Count("CommandBuffer: temporary render texture _Missing not found while executing Depth "
                           "(SetRenderTarget)"));
    EXPECT_EQ(2u, log.Entries().size());

    // A state made by its constructor alone has setUp still false. GetAndCheckRT refuses it before
    // looking at the reference, so even the camera target fails.
    RenderingCommandBufferState state(buffer);
    RenderTexture* texture = nullptr;
    EXPECT_FALSE(GetAndCheckRT(state, kBuiltinRTCameraTarget, -1, "Test", texture));
    EXPECT_FALSE(GetAndCheckRT(state, kBuiltinRTCameraTarget, -1, "Test", texture));
    // This error is posted directly and not once per text, so two calls give two messages.
    EXPECT_EQ(2, log.Count("CommandBufferState Depth GetAndCheckRT called while command buffer is not setup for "
                           "execution"));
}

// An empty buffer must leave the viewport as it was. A record of an unknown kind ends the replay
// at that point: what was recorded before it has taken effect, what follows it has not.
TEST_F(CommandBufferGLESTest, EmptyBuffersTouchNothingAndUnknownKindsEndTheReplayOnce)
{
    RenderingCommandBuffer& empty = NewBuffer("Empty");
    // Gives _After a known 0. Without it the last check would see the -1 of a property that was
    // never set.
    GetGlobalPassContext().m_Properties.SetFloat(GetPropertyID("_After"), 0.0f);
    IdentityBackBuffer(ColorRGBAf(0, 0, 1, 1));
    m_Device->SetViewport(RectInt(1, 1, 5, 5));
    Replay(empty);
    EXPECT_EQ(RectInt(1, 1, 5, 5), m_Device->GetViewport());

    RenderingCommandBuffer& unknown = NewBuffer("Broken");
    unknown.AddSetGlobalFloat(GetPropertyID("_Before"), 1.0f);
    // kRCKindCount is one past the last valid kind, 55 in the expected message, and is appended
    // raw because no Add method would write it.
    unknown.AppendRecord(kRCKindCount, nullptr, 0);
    unknown.AddSetGlobalFloat(GetPropertyID("_After"), 1.0f);
    LogCapture log;
    Replay(unknown);
    Replay(unknown);
    EXPECT_EQ(1, log.Count("Unknown RenderingCommandBuffer command: 55 (previous command: SetGlobalFloat) in Broken"));
    EXPECT_EQ(1.0f, GlobalFloat("_Before"));
    EXPECT_EQ(0.0f, GlobalFloat("_After"));
}

// The buffer is attached with mask 0x40, the first cascade. In the table of passes it shares a bit
// with 0x40 alone: 0x80 and 0x200 are other cascades, 0x1 and 0x20 are point faces and 0x400 is
// the spot map.
TEST_F(CommandBufferGLESTest, LightPassMasksPickTheBuffersThatRun)
{
    RenderingEvents events(kLightEventCount);
    RenderingCommandBuffer& buffer = NewBuffer("FirstCascade");
    buffer.AddSetGlobalFloat(GetPropertyID("_Ran"), 1.0f);
    events.AddCommandBuffer(kLightEventBeforeShadowMapPass, &buffer, kShadowMapPassDirectionalCascade0);
    struct Case
    {
        const char* pass;
        uint32_t mask;
        bool runs;
    };
    const Case cases[] = {
        {"directional cascade 0", 0x40, true},   {"directional cascade 1", 0x80, false},
        {"directional cascade 3", 0x200, false}, {"point face 0", 0x1, false},
        {"point face 5", 0x20, false},           {"spot", kShadowMapPassSpot, false},
    };
    for (const Case& c : cases)
    {
        // Reset for every case, or the 1 written by the first would make the later ones look as if
        // they had run.
        GetGlobalPassContext().m_Properties.SetFloat(GetPropertyID("_Ran"), 0.0f);
        RenderNodeQueue queue(kMemTempAlloc);
        ExecuteLightEventCommandBuffers(&events, kLightEventBeforeShadowMapPass, c.mask, GetGlobalPassContext(), queue);
        EXPECT_EQ(c.runs ? 1.0f : 0.0f, GlobalFloat("_Ran")) << c.pass;
    }
    // The whole-light masks of the three kinds.
    GameObject& go = NewGameObject("Light");
    m_GameObjects.push_back(&go);
    Light& light = AddComponent<Light>(go);
    // Bits 0 to 5 give 0x3F, bits 6 to 9 give 0x40 + 0x80 + 0x100 + 0x200 = 0x3C0, and bit 10
    // gives 0x400. The light's type is changed in place, so one light serves the three cases.
    for (const auto& [type, mask] : {std::pair{kLightPoint, 0x3Fu}, {kLightDirectional, 0x3C0u}, {kLightSpot, 0x400u}})
    {
        light.GetSharedLightData()->type = type;
        EXPECT_EQ(mask, light.GetShadowMapPassMask());
    }
}

// Copying RenderingEvents must copy the buffers themselves. Clearing the copy then leaves the
// source's entry, its reference and its ability to run untouched.
TEST_F(CommandBufferGLESTest, ACopiedCameraClearsItsEventsWithoutTouchingTheSource)
{
    RenderingEvents source(kCameraEventCount);
    RenderingCommandBuffer& buffer = NewBuffer("Shared");
    buffer.AddSetGlobalFloat(GetPropertyID("_Ran"), 1.0f);
    source.AddCommandBuffer(kCameraEventAfterForwardOpaque, &buffer, ~0u);
    RenderingEvents copy(source);
    ASSERT_EQ(1u, copy.GetCommandBufferCount());
    EXPECT_NE(&buffer, copy.GetCommandBuffers(kCameraEventAfterForwardOpaque)[0]) << "copies, not shared buffers";
    copy.RemoveCommandBuffers(kCameraEventAfterForwardOpaque);
    EXPECT_EQ(0u, copy.GetCommandBufferCount());
    // One reference is the fixture's from creation, the other is the source's entry. A copy that
    // shared the buffer would have failed the pointer check above.
    EXPECT_EQ(2, buffer.GetRefCount()) << "the source still holds its reference";
    GetGlobalPassContext().m_Properties.SetFloat(GetPropertyID("_Ran"), 0.0f);
    RenderNodeQueue queue(kMemTempAlloc);
    ExecuteCameraEventCommandBuffers(&source, kCameraEventAfterForwardOpaque, GetGlobalPassContext(), queue);
    EXPECT_EQ(1.0f, GlobalFloat("_Ran"));
    // The names are checked at a middle entry and at the last camera entry, so a marker table that
    // is out of step with the enum shows up.
    EXPECT_EQ(std::string("AfterForwardOpaque"), GetCameraEventName(kCameraEventAfterForwardOpaque));
    EXPECT_EQ(std::string("AfterHaloAndLensFlares"), GetCameraEventName(kCameraEventAfterHaloAndLensFlares));
    EXPECT_EQ(std::string("BeforeShadowMapPass"), GetLightEventName(kLightEventBeforeShadowMapPass));
}

// Buffers at camera events, drawn into the camera's frame.
TEST_F(CommandBufferGLESTest, ABufferBeforeForwardOpaqueLiesUnderTheOpaqueObjects)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    MakeQuad("Tile", Vector3f(0.5f, 0, 0), {Opaque(ColorRGBAf(1, 0, 0, 1))});
    RenderTextureDesc desc;
    desc.width = desc.height = 64;
    desc.flags = 0;
    const int32_t scratch = GetPropertyID("_Scratch");
    const float green[4] = {0, 1, 0, 1};
    RenderingCommandBuffer& buffer = NewBuffer("Under");
    buffer.AddGetTemporaryRT(scratch, desc, 0, false);
    buffer.AddSetRenderTarget(RenderingCommandBuffer::TempRT(scratch));
    buffer.AddClearRenderTarget(kGfxClearColor | kGfxClearDepth, green, 1.0f, 0);
    Matrix4x4f left;
    left.SetTranslate(Vector3f(-0.25f, 0, 0));
    // At 32 pixels a unit this quad spans pixels 8 to 40 and the tile 32 to 64. Pixel 4 is outside
    // both, 20 is in the mesh alone, and 36 is in both, which is where the order of drawing shows.
    buffer.AddDrawMesh(QuadMesh(), left, Opaque(ColorRGBAf(1, 1, 0, 1)), 0, -1, nullptr);
    buffer.AddBlit(RenderingCommandBuffer::TempRT(scratch), RenderingCommandBuffer::BuiltinRT(kBuiltinRTCameraTarget),
                   Material::CreateMaterial(LoadPlayerDataShader("BlitCopy.shader"), 0));
    // The blit material is created inside the call, so it is fetched back as the last material the
    // buffer recorded and added to the fixture's objects.
    m_Objects.insert(m_Objects.begin(), PPtr<Material>::FromInstanceID(buffer.GetMaterials().back()).Dereference());
    // Recorded after the blit, which still reads the scratch texture.
    buffer.AddReleaseTemporaryRT(scratch);
    camera.GetRenderingEvents().AddCommandBuffer(kCameraEventBeforeForwardOpaque, &buffer, ~0u);

    const std::vector<Pixel> pixels = Render(camera);
    EXPECT_EQ(kGreen, At(pixels, 4, 32)) << "the buffer's target replaced the background";
    EXPECT_EQ(kYellow, At(pixels, 20, 32)) << "the buffer's mesh";
    EXPECT_EQ(kRed, At(pixels, 36, 32)) << "the opaque quad over the buffer's mesh";
    EXPECT_EQ(kRed, At(pixels, 60, 32));
    // Drops the reference the camera's event holds before the fixture releases its own.
    camera.GetRenderingEvents().RemoveAllCommandBuffers();
}

// The counterpart at the other end of the frame. The tile covers pixels 16 to 48 and the scaled
// quad 28 to 36, so pixel 32 is green over red, 20 is the bare tile and 4,4 the background.
TEST_F(CommandBufferGLESTest, ABufferAfterEverythingDrawsOverTheFrame)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    MakeQuad("Tile", Vector3f(0, 0, 0), {Opaque(ColorRGBAf(1, 0, 0, 1))});
    RenderingCommandBuffer& buffer = NewBuffer("Over");
    Matrix4x4f small;
    small.SetScale(Vector3f(0.25f, 0.25f, 1));
    buffer.AddDrawMesh(QuadMesh(), small, Opaque(ColorRGBAf(0, 1, 0, 1)), 0, -1, nullptr);
    camera.GetRenderingEvents().AddCommandBuffer(kCameraEventAfterEverything, &buffer, ~0u);
    const std::vector<Pixel> pixels = Render(camera);
    EXPECT_EQ(kGreen, At(pixels, 32, 32));
    EXPECT_EQ(kRed, At(pixels, 20, 32));
    EXPECT_EQ(kBlue, At(pixels, 4, 4));
    camera.GetRenderingEvents().RemoveAllCommandBuffers();
}

// On the highest OpenGL ES level, with compute buffers for indirect arguments.
class ProceduralCommandGLESTest : public CommandBufferGLESTest
{
protected:
    int32_t Interface() const override { return 5; }
    // A material of a one-pass test shader beside these tests (no depth, drawn everywhere) with the variant lines.
    Material* PassMaterial(const char* name, const char* variants)
    {
        Shader* shader = TestShader(std::string("shader Test/") + name +
                                        "\ncommon ../../../../content/player/shaders/ZorvaCommon.glsl\n"
                                        "property _Color color 1 1 1 1\n"
                                        "subshader\npass\nzwrite 0\nztest 8\ncull 0\n" +
                                        variants,
                                    "Runtime/Graphics/CommandBuffer/Tests");
        Material* material = Material::CreateMaterial(shader, 0);
        m_Objects.insert(m_Objects.begin(), material);
        return material;
    }
    // ProceduralTriangles.glsl in red.
    Material* TrianglesMaterial()
    {
        Material* material = PassMaterial("Procedural Triangles", "variant ProceduralTriangles.glsl\n");
        material->SetColor(GetPropertyID("_Color"), ColorRGBAf(1, 0, 0, 1));
        return material;
    }
    // ProceduralRow.glsl in white: no instancing variant, a procedural instancing one.
    Material* RowMaterial()
    {
        return PassMaterial("Procedural Row",
                            "variant ProceduralRow.glsl\nvariant ProceduralRow.glsl PROCEDURAL_INSTANCING_ON\n");
    }
};

// Procedural draws place their vertices by index: an index buffer picks them, without one the index count is the
// vertex count, and indirect draws read their counts (and first index) from an argument buffer.
TEST_F(ProceduralCommandGLESTest, ProceduralDrawsTakeTheirVerticesFromIndicesOrAnArgumentBuffer)
{
    Material* material = TrianglesMaterial();
    GfxBufferDesc desc;
    desc.size = 6 * sizeof(uint16_t);
    desc.target = kGfxBufferTargetIndex;
    desc.stride = 2;
    GfxBuffer* indices = m_Device->CreateBuffer(desc);
    ASSERT_NE(nullptr, indices);
    // The first three indices pick the upper left triangle and the last three the lower right. A
    // direct draw of three indices and an indirect one that starts at index 3 thus give different
    // pictures.
    const uint16_t upperLeft[6] = {3, 4, 5, 0, 1, 2};
    m_Device->InitializeBuffer(indices, upperLeft, 0);
    // Draw-arrays arguments: 3 vertices, 1 instance, from 0; draw-elements ones: 3 indices, 1 instance, from index 3.
    ComputeBuffer arrays(4, 4, 256, 0), elements(5, 4, 256, 0);
    // The arrays set draws vertices 0 to 2. The elements set starts at index 3 and so reads 0, 1,
    // 2 from the index buffer: the lower right triangle in both cases.
    const uint32_t arrayArguments[4] = {3, 1, 0, 0}, elementArguments[5] = {3, 1, 3, 0, 0};
    arrays.SetData(arrayArguments, sizeof(arrayArguments), 0);
    elements.SetData(elementArguments, sizeof(elementArguments), 0);
    ASSERT_NE(nullptr, arrays.GetBuffer());

    struct Case
    {
        const char* name;
        std::function<void(RenderingCommandBuffer&)> record;
        bool lowerRight, upperLeft;
    };
    // Without an index buffer the count of 6 is taken as vertices and both triangles appear. Pass
    // 1 does not exist in the one-pass shader, so the last case leaves the background.
    const Case cases[] = {
        {"indexed",
         [&](RenderingCommandBuffer& b)
         { b.AddDrawProceduralIndexed(Matrix4x4f::identity, material, 0, 0, indices, 3, 1, nullptr); },
         false, true},
        {"no index buffer",
         [&](RenderingCommandBuffer& b)
         { b.AddDrawProceduralIndexed(Matrix4x4f::identity, material, 0, 0, nullptr, 6, 1, nullptr); },
         true, true},
        {"indirect",
         [&](RenderingCommandBuffer& b)
         { b.AddDrawProceduralIndirect(Matrix4x4f::identity, material, 0, 0, nullptr, arrays, 0, nullptr); },
         true, false},
        {"indexed indirect",
         [&](RenderingCommandBuffer& b)
         { b.AddDrawProceduralIndirect(Matrix4x4f::identity, material, 0, 0, indices, elements, 0, nullptr); },
         true, false},
        {"invalid pass",
         [&](RenderingCommandBuffer& b)
         { b.AddDrawProceduralIndexed(Matrix4x4f::identity, material, 1, 0, indices, 3, 1, nullptr); },
         false, false},
    };
    LogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderingCommandBuffer& buffer = NewBuffer(c.name);
        c.record(buffer);
        IdentityBackBuffer(ColorRGBAf(0, 0, 1, 1));
        Replay(buffer);
        const std::vector<Pixel> pixels = CaptureAll();
        // Pixel 28,3 lies in the lower right triangle and 3,60 in the upper left one, so the two
        // flags of a case are checked independently.
        EXPECT_EQ(c.lowerRight ? kRed : kBlue, At(pixels, 28, 3));
        EXPECT_EQ(c.upperLeft ? kRed : kBlue, At(pixels, 3, 60));
        EXPECT_EQ(kBlue, At(pixels, 48, 32)) << "the right half is never drawn";
    }
    // The capture spans the whole table, so this also shows that the message came from one case.
    EXPECT_EQ(1, log.Count("RenderingCommandBuffer: invalid pass index 1 in DrawProceduralIndexed"));
    m_Device->DeleteBuffer(indices);
}

// Instanced mesh draws: a 16 x 16 grid of quads, each placed by its matrix and coloured from the command's array,
// in two batches of the flat colour shader's 128 instances, reads back equal to the same quads drawn one by one.
TEST_F(CommandBufferGLESTest, DrawMeshInstancedMatchesTheMeshesDrawnOneByOne)
{
    Material* material = Opaque(ColorRGBAf(1, 1, 1, 1));
    material->SetEnableInstancing(true);
    constexpr int kSide = 16, kCount = kSide * kSide;
    std::vector<Matrix4x4f> worlds(kCount);
    std::vector<Vector4f> colors(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        const int x = i % kSide, y = i / kSide;
        // Cells of 4 pixels with quads of 2 centred in them: every value is exact in binary.
        worlds[size_t(i)].SetScale(Vector3f(0.0625f, 0.0625f, 1));
        // A cell is 0.125 wide, which is 4 pixels, and the half puts the quad in its middle. Cell
        // 3 has its centre at -1 + 0.125 * 3.5 = -0.5625, pixel position 14, so the quad covers
        // pixels 13 and 14.
        worlds[size_t(i)].Get(0, 3) = -1.0f + 0.125f * (float(x) + 0.5f);
        worlds[size_t(i)].Get(1, 3) = -1.0f + 0.125f * (float(y) + 0.5f);
        // Steps of 17 / 255 and 85 / 255 land on whole 8-bit values. Cell 3,2 gives 51, 34 and 5 %
        // 4 * 85 = 85, the colour checked at the end.
        colors[size_t(i)] = Vector4f(float(x * 17) / 255.0f, float(y * 17) / 255.0f, float((x + y) % 4 * 85) / 255.0f, 1);
    }
    RenderingCommandBuffer& single = NewBuffer("OneByOne");
    for (int i = 0; i < kCount; ++i)
    {
        ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
        sheet->SetVector(GetPropertyID("_Color"), colors[size_t(i)].GetPtr());
        single.AddDrawMesh(QuadMesh(), worlds[size_t(i)], material, 0, -1, sheet);
        // Released right after recording although the replay comes later, so the recorded command
        // has to keep the properties alive by itself.
        sheet->Release();
    }
    IdentityBackBuffer(ColorRGBAf(0, 0, 0, 1));
    Replay(single);
    const std::vector<Pixel> expected = CaptureAll();

    ShaderPropertySheet* arrays = ShaderPropertySheet::Create(kMemTempAlloc);
    // One array entry per instance under the name that the single draws set as a plain vector;
    // instance i must read colors[i].
    arrays->SetArrayProperty(GetPropertyID("_Color"), kShaderPropVector, colors.data(), kCount);
    RenderingCommandBuffer& instanced = NewBuffer("Instanced");
    instanced.AddDrawMeshInstanced(QuadMesh(), 0, material, -1, worlds.data(), kCount, arrays);
    arrays->Release();
    LogCapture log;
    IdentityBackBuffer(ColorRGBAf(0, 0, 0, 1));
    Replay(instanced);
    const std::vector<Pixel> actual = CaptureAll();
    EXPECT_TRUE(log.Entries().empty());
    // The comparison is exact, without tolerance, which the binary-exact positions and whole
    // colour values make possible.
    EXPECT_TRUE(expected == actual);
    // Cell (15, 15), the last instance of the second batch, and cell (3, 2) of the first; the gaps stay black.
    EXPECT_EQ((Pixel{255, 255, 170, 255}), At(actual, 61, 61));
    EXPECT_EQ((Pixel{51, 34, 85, 255}), At(actual, 13, 9));
    EXPECT_EQ((Pixel{0, 0, 0, 255}), At(actual, 12, 12));
}

// What an instanced mesh draw refuses: a material that does not enable instancing (logged once, with its name),
// a pass out of range (logged once), and a shader whose pass has no instancing variant (silently).
TEST_F(ProceduralCommandGLESTest, DrawMeshInstancedDrawsNothingWithoutAnInstancingMaterialPassOrVariant)
{
    Material* plain = Opaque(ColorRGBAf(1, 0, 0, 1));
    // The name is part of the expected message.
    plain->SetName("Plain");
    Material* enabled = Opaque(ColorRGBAf(1, 0, 0, 1));
    enabled->SetEnableInstancing(true);
    // The row shader has a procedural instancing variant but no ordinary one. Enabling instancing
    // on the material gets it past the first check, so the missing variant is what stops the draw.
    Material* noVariant = RowMaterial();
    noVariant->SetEnableInstancing(true);
    const Matrix4x4f world = Matrix4x4f::identity;
    struct Case
    {
        const char* name;
        Material* material;
        int32_t pass;
        const char* message;
    };
    const Case cases[] = {
        {"instancing off", plain, -1,
         "CommandBuffer: material 'Plain' cannot be used with DrawMeshInstanced because it doesn't enable instancing."},
        {"pass out of range", enabled, 1, "RenderingCommandBuffer: invalid pass index 1 in DrawMeshInstanced"},
        {"no instancing variant", noVariant, -1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderingCommandBuffer& buffer = NewBuffer(c.name);
        buffer.AddDrawMeshInstanced(QuadMesh(), 0, c.material, c.pass, &world, 1, nullptr);
        // A new capture per case, so the total below counts messages of this case alone over its
        // two replays.
        LogCapture log;
        for (int frame = 0; frame < 2; ++frame)
        {
            IdentityBackBuffer(ColorRGBAf(0, 0, 1, 1));
            Replay(buffer);
        }
        EXPECT_EQ(kBlue, At(CaptureAll(), 32, 32));
        if (c.message != nullptr)
        {
            EXPECT_EQ(1, log.Count(c.message));
        }
        EXPECT_EQ(c.message != nullptr ? 1u : 0u, log.Entries().size());
    }
}

// Indirect instanced mesh draws take their counts from the argument buffer at the recorded offset, draw the
// procedural instancing variant with the command's properties, and draw nothing once the buffer is gone.
TEST_F(ProceduralCommandGLESTest, DrawMeshInstancedIndirectTakesItsInstancesFromTheArgumentBuffer)
{
    Material* material = RowMaterial();
    ShaderPropertySheet* red = ShaderPropertySheet::Create(kMemTempAlloc);
    const float redColor[4] = {1, 0, 0, 1};
    red->SetVector(GetPropertyID("_Color"), redColor);
    // Two draw-elements argument sets: 6 indices of 4 instances, then of 2.
    ComputeBuffer arguments(10, 4, 256, 0);
    const uint32_t values[10] = {6, 4, 0, 0, 0, 6, 2, 0, 0, 0};
    arguments.SetData(values, sizeof(values), 0);
    ASSERT_NE(nullptr, arguments.GetBuffer());
    auto dropped = std::make_unique<ComputeBuffer>(5, 4, 256, 0);
    dropped->SetData(values, 5 * sizeof(uint32_t), 0);
    struct Case
    {
        const char* name;
        ComputeBuffer* buffer;
        uint32_t offset;
        int cells;
    };
    // A set is five 32-bit words, so the second starts at byte 20. It asks for 2 instances, which
    // leaves cells 2 and 3 blue.
    const Case cases[] = {
        {"first set", &arguments, 0, 4},
        {"second set", &arguments, 20, 2},
        {"dropped buffer", dropped.get(), 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderingCommandBuffer& buffer = NewBuffer(c.name);
        buffer.AddDrawMeshInstancedIndirect(QuadMesh(), 0, material, -1, *c.buffer, c.offset, red);
        // The argument buffer is destroyed between recording and replay. The command must notice
        // that it is gone and draw nothing, rather than use the recorded object.
        if (c.buffer == dropped.get())
            dropped.reset();
        IdentityBackBuffer(ColorRGBAf(0, 0, 1, 1));
        Replay(buffer);
        const std::vector<Pixel> pixels = CaptureAll();
        for (int cell = 0; cell < 4; ++cell)
            EXPECT_EQ(cell < c.cells ? kRed : kBlue, At(pixels, 8 + 16 * cell, 32)) << "cell " << cell;
        EXPECT_EQ(kBlue, At(pixels, 8, 50)) << "above the row";
    }
    // The sheet is shared by the cases and must last until the final one is recorded.
    red->Release();
}

// What a test plug-in's callbacks were given, in call order: the event and the record's bytes as they stood.
struct PluginCall
{
    int32_t eventID;
    void* data;
    std::vector<uint8_t> bytes;
};
std::vector<PluginCall> s_PluginCalls;
// Four green texels for the 2 x 2 texture. They have static storage because the device reads them
// through a pointer after the callback has returned.
const ColorRGBA32 kPluginTexels[4] = {{0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}, {0, 255, 0, 255}};

void OnPluginEvent(int32_t eventID, void* data)
{
    s_PluginCalls.push_back({eventID, data, {}});
}
// Copies the whole record during the call, as the checks run after the replay, when the memory
// behind data may no longer hold it.
void OnPluginBlit(int32_t eventID, void* data)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    s_PluginCalls.push_back({eventID, data, std::vector<uint8_t>(bytes, bytes + sizeof(GfxPluginBlitRecord))});
}
// At the update's start the plug-in hands over its texels.
void OnPluginTextureUpdate(int32_t eventID, void* data)
{
    uint8_t* bytes = static_cast<uint8_t*>(data);
    s_PluginCalls.push_back({eventID, data, std::vector<uint8_t>(bytes, bytes + 40)});
    if (eventID == 7 || eventID == 9)
    {
        const void* texels = kPluginTexels;
        std::memcpy(bytes, &texels, sizeof(texels));
    }
}

// Uses memcpy because the offset need not be aligned for a word. The caller has to keep at + 4
// within the saved bytes; the furthest read here ends at byte 32 of 40.
uint32_t WordIn(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t word = 0;
    std::memcpy(&word, bytes.data() + at, sizeof(word));
    return word;
}

// One replay covers the three kinds of plug-in command, and the calls are then checked by
// position: 1 event, 2 blits, and a begin and an end for each of 2 texture updates, 7 in total.
TEST_F(CommandBufferGLESTest, PluginCommandsHandTheirCallbacksTheEventDataBlitAndTextureUpdateRecords)
{
    // The list is global and would otherwise still hold calls from an earlier run of the test.
    s_PluginCalls.clear();
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    m_Objects.insert(m_Objects.begin(), texture);
    ASSERT_TRUE(texture->InitTexture(2, 2, 4, 0));
    // The texture starts red, so green at the end can have come only from the plug-in's texels.
    const std::vector<ColorRGBA32> red(4, ColorRGBA32(255, 0, 0, 255));
    texture->SetPixels32(0, red.data(), 4);
    texture->UploadTexture();
    const int32_t target = GetPropertyID("_PluginTarget"), shown = GetPropertyID("_PluginShown");
    RenderTextureDesc desc;
    desc.width = desc.height = 4;
    desc.flags = 0;
    static int payload = 0;

    RenderingCommandBuffer& buffer = NewBuffer("Plug-in");
    buffer.AddGetTemporaryRT(target, desc, 0, false);
    buffer.AddGetTemporaryRT(shown, desc, 0, false);
    buffer.AddIssuePluginEventAndData(reinterpret_cast<void*>(&OnPluginEvent), 42, &payload);
    buffer.AddIssuePluginCustomBlit(reinterpret_cast<void*>(&OnPluginBlit), 5,
                                    RenderingCommandBuffer::PluginBlitObject(texture),
                                    RenderingCommandBuffer::PluginBlitTarget(kBuiltinRTNone, target), 7, 3);
    // Neither end: no texture, no surface.
    buffer.AddIssuePluginCustomBlit(reinterpret_cast<void*>(&OnPluginBlit), 9,
                                    RenderingCommandBuffer::PluginBlitTarget(kBuiltinRTNone, -1),
                                    RenderingCommandBuffer::PluginBlitObject(nullptr), 0, 0);
    buffer.AddIssuePluginTextureUpdate(reinterpret_cast<void*>(&OnPluginTextureUpdate), texture->GetTextureID(), 77,
                                       false);
    buffer.AddIssuePluginTextureUpdate(reinterpret_cast<void*>(&OnPluginTextureUpdate), texture->GetTextureID(), 78,
                                       true);
    // Recorded after both updates, so it copies their result. The copy goes to a render texture
    // because ReadTargetPixel reads from the active target.
    buffer.AddCopyTextureRegion(buffer.TextureRef(texture), RectInt(0, 0, 2, 2), RenderingCommandBuffer::TempRT(shown),
                                0, 0);
    TempRTList kept(kMemTempAlloc);
    IdentityBackBuffer(ColorRGBAf(0, 0, 0, 1));
    Replay(buffer, &kept);

    RenderTexture* plugged = nullptr;
    RenderTexture* copied = nullptr;
    for (const TempRTPair& pair : kept)
        (pair.nameID == target ? plugged : copied) = pair.texture;
    ASSERT_NE(nullptr, plugged);
    ASSERT_NE(nullptr, copied);
    ASSERT_EQ(7u, s_PluginCalls.size());
    EXPECT_EQ(42, s_PluginCalls[0].eventID);
    EXPECT_EQ(&payload, s_PluginCalls[0].data) << "the recorded data itself";

    struct BlitCase
    {
        uint32_t texture;
        RenderSurfaceBase* surface;
        uint32_t command, parameter, flags;
    };
    // The first blit resolves an object and a named temporary. The second has neither end, which
    // must arrive as texture 0 and a null surface while its command number 9 still gets through.
    const BlitCase blits[2] = {{texture->GetTextureID(), plugged->GetColorSurface(), 5, 7, 3}, {0, nullptr, 9, 0, 0}};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        // Call 0 is the plain event, so the blits are calls 1 and 2. Their callback receives event
        // 6; the recorded 5 and 9 arrive as the command field of the record.
        const PluginCall& call = s_PluginCalls[size_t(1 + i)];
        EXPECT_EQ(6, call.eventID);
        GfxPluginBlitRecord record;
        std::memcpy(&record, call.bytes.data(), sizeof(record));
        EXPECT_EQ(blits[i].texture, record.sourceTexture);
        EXPECT_EQ(blits[i].surface, record.destination);
        EXPECT_EQ(blits[i].command, record.command);
        EXPECT_EQ(blits[i].parameter, record.commandParam);
        EXPECT_EQ(blits[i].flags, record.commandFlags);
    }

    // The callback's bytes start 8 into the record: version 1 has the user data at 8 and the texture ID at 12,
    // version 2 the 64-bit ID at 8 and the user data at 16; the device filled in the width and height.
    struct UpdateCase
    {
        int32_t begin;
        size_t idAt, userAt, widthAt;
        uint32_t user;
    };
    const UpdateCase updates[2] = {{7, 12, 8, 20, 77}, {9, 8, 16, 24, 78}};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        // Updates take calls 3 and 4, then 5 and 6. The end event is one more than its begin
        // event: 8 after 7, 10 after 9.
        const PluginCall& begin = s_PluginCalls[size_t(3 + 2 * i)];
        const PluginCall& end = s_PluginCalls[size_t(4 + 2 * i)];
        EXPECT_EQ(updates[i].begin, begin.eventID);
        EXPECT_EQ(updates[i].begin + 1, end.eventID);
        EXPECT_EQ(texture->GetTextureID(), WordIn(begin.bytes, updates[i].idAt));
        EXPECT_EQ(updates[i].user, WordIn(begin.bytes, updates[i].userAt));
        EXPECT_EQ(2u, WordIn(begin.bytes, updates[i].widthAt));
        EXPECT_EQ(2u, WordIn(begin.bytes, updates[i].widthAt + 4));
    }
    // Call 5 begins the version 2 update, whose ID fills bytes 8 to 15. The loop checked the low
    // word at 8, and this is the other half.
    EXPECT_EQ(0u, WordIn(s_PluginCalls[5].bytes, 12)) << "the 64-bit ID's high word";

    // The plug-in's texels replaced the red ones on the device.
    RenderTexture::SetActive(copied);
    // Pixel 1,1 lies in the 2 x 2 corner that was copied; the rest of the 4 x 4 target is not
    // written by the copy.
    EXPECT_EQ(kGreen, ReadTargetPixel(*m_Device, 1, 1));
    RenderTexture::SetActive(nullptr);
    ReleaseTemporaryRTs(kept);
}
} // namespace
