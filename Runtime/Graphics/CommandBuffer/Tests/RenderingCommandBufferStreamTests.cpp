// The command stream's byte layout as the recording interface writes it and the replay walks it, and the
// deep copy that camera copies make of a buffer.

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBufferExecution.h"
#include "Runtime/Graphics/CommandBuffer/RenderingEvents.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ComputeShaderTestSupport.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Checks command buffers by recording through the Add calls and then looking at the result. One
// group of tests reads the recorded bytes back with ReadRenderingCommand, following each record's
// next offset. The other two put a recording device in place of the current one, replay the buffer
// through ExecuteCommandBuffer or a light event, and count the calls that arrive. Those two
// fixtures replace global device pointers, so they save them in SetUp and put them back in
// TearDown. Buffers are reference counted, and each test releases the ones it creates.
class CommandStreamTest : public EngineTest
{
};

// Each record's start follows from the end of the one before it. The viewport's four integers fill
// bytes 12 to 28, for example, so the keyword record starts at 28 with no gap.
TEST_F(CommandStreamTest, RecordsStartFourAlignedAndPointerBlocksEightAligned)
{
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Layout");
    buffer->AddSetInvertCulling(true);
    EXPECT_EQ(5u, buffer->GetStream().size()) << "the culling record is its kind and one byte";
    buffer->AddSetViewport(RectInt(1, 2, 3, 4));
    buffer->AddSetShaderKeyword(7, true);
    // The kind takes bytes 40 to 44. The block holds a pointer, so it moves on to 48, and its 16
    // bytes end at 64, where the next record starts.
    buffer->AddCreateGPUFence(nullptr, 1, 2);
    buffer->AddReleaseTemporaryRT(42);

    struct Expected
    {
        int32_t kind;
        // Both offsets count from the start of the stream, so a change in one record's size can
        // shift every entry after it.
        size_t kindAt;
        size_t argumentsAt;
    };
    const Expected expected[] = {
        {kRCSetInvertCulling, 0, 4},
        // The next 4-aligned record starts 3 bytes after the culling record's end.
        {kRCSetViewport, 8, 12},
        {kRCSetShaderKeyword, 28, 32},
        // A block holding a pointer starts at the next 8-byte boundary, not right after its kind.
        {kRCCreateGPUFence, 40, 48},
        {kRCReleaseTemporaryRT, 64, 68},
    };
    const dynamic_array<uint8_t>& stream = buffer->GetStream();
    size_t offset = 0;
    for (const Expected& e : expected)
    {
        RenderingCommandRecord record;
        // An assertion rather than an expectation, because the checks below use the record that a
        // successful read fills in.
        ASSERT_TRUE(ReadRenderingCommand(stream, offset, record)) << GetRenderingCommandName(e.kind);
        // The kind is also taken straight from the bytes at the expected offset, so a writer and a
        // reader that agreed on some other layout would still fail here.
        int32_t kind = -1;
        std::memcpy(&kind, stream.data() + e.kindAt, sizeof(kind));
        EXPECT_EQ(e.kind, kind) << GetRenderingCommandName(e.kind);
        EXPECT_EQ(e.kind, record.kind);
        // The arguments pointer points into the stream itself, so subtracting the stream's start
        // gives its offset.
        EXPECT_EQ(e.argumentsAt, size_t(record.arguments - stream.data())) << GetRenderingCommandName(e.kind);
        offset = record.next;
    }
    EXPECT_EQ(stream.size(), offset);
    EXPECT_EQ(72u, stream.size());
    rcb::RectArgs rect;
    // Byte 12 is where the viewport's arguments start. They are copied out because the stream is a
    // plain byte array, which must not be read through a pointer to another type.
    std::memcpy(&rect, stream.data() + 12, sizeof(rect));
    EXPECT_EQ(3, rect.width);
    EXPECT_EQ(1, stream.data()[4]);

    // A read that starts at the end returns false, which is what lets a loop over the records
    // stop.
    RenderingCommandRecord record;
    EXPECT_FALSE(ReadRenderingCommand(stream, stream.size(), record));
    // A record cut short is not read.
    dynamic_array<uint8_t> cut(stream);
    // The fence record needs the bytes from 40 to 64. At 60 its kind is still whole but the last
    // four argument bytes are gone, so the reader has to check the arguments' end and not just the
    // kind's.
    cut.resize_uninitialized(60);
    EXPECT_FALSE(ReadRenderingCommand(cut, 40, record));
    buffer->Release();
}

// A record of variable length has its size worked out from its contents, while a kind the reader
// doesn't know has no size to step over. The stream here holds one of each, followed by an
// ordinary record that must stay out of reach.
TEST_F(CommandStreamTest, VariableRecordsCarryTheirValuesAndUnknownKindsEndTheStream)
{
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Arrays");
    const float values[3] = {1, 2, 3};
    buffer->AddSetGlobalArray(0, 9, values, 3);
    // Appended directly, without an Add call, to place a kind outside the known range into the
    // stream.
    buffer->AppendRecord(kRCKindCount, nullptr, 0);
    buffer->AddSetGlobalFloat(5, 1.0f);
    const dynamic_array<uint8_t>& stream = buffer->GetStream();
    RenderingCommandRecord record;
    ASSERT_TRUE(ReadRenderingCommand(stream, 0, record));
    EXPECT_EQ(kRCSetGlobalFloatArray, record.kind);
    // Four bytes of kind, eight of fixed arguments and three floats of four bytes put the next
    // record at 24.
    EXPECT_EQ(4u + 8u + 12u, record.next);
    float third = 0;
    // The values follow the fixed arguments directly, so the third float lies two floats, or 8
    // bytes, past them.
    std::memcpy(&third, record.arguments + sizeof(rcb::SetGlobalArrayArgs) + 8, sizeof(third));
    EXPECT_EQ(3.0f, third);
    ASSERT_TRUE(ReadRenderingCommand(stream, record.next, record));
    EXPECT_EQ(kRCKindCount, record.kind);
    // The read itself succeeds and reports the kind, but gives no arguments. Its next offset is
    // the stream's end, so a loop over the records stops there and the float recorded after it is
    // never reached.
    EXPECT_EQ(nullptr, record.arguments);
    EXPECT_EQ(stream.size(), record.next) << "nothing after an unknown kind can be read";
    buffer->Release();
}

TEST_F(CommandStreamTest, ACopyKeepsCommandsAndObjectsButNoScriptObjectsOnTheGraphicsQueue)
{
    // Started first because the readback below is given a script wrapper as its callback.
    scriptingtest::StartScriptDomain("CommandStreamTests");
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemRenderer);
    sheet->SetFloat(3, 2.0f);

    RenderingCommandBuffer* source = RenderingCommandBuffer::Create(kMemRenderer, "Source");
    source->AddSetGlobalFloat(1, 0.5f);
    // This draw puts a property sheet into the buffer, which lets the test follow who holds the
    // sheet after the copy is made.
    source->AddDrawProcedural(Matrix4x4f::identity, nullptr, 0, 0, 3, 1, sheet);
    source->AddRequestTextureAsyncReadback(*texture, 0, RectInt(0, 0, 1, 1), 0, 1, 8,
                                           scriptingtest::NewWrapper(nullptr));
    source->AddSetGlobalTexture(2, source->TextureRef(texture));
    source->SetComputeQueueType(0);
    source->SetExecutionFlags(kCommandBufferExecutionAsyncCompute);
    // The one script object is the readback's callback. Without it the zero count expected of the
    // copy would prove nothing.
    ASSERT_EQ(1u, source->GetScriptObjectCount());

    RenderingCommandBuffer* copy = RenderingCommandBuffer::CreateCopy(*source);
    EXPECT_EQ(1, copy->GetRefCount());
    EXPECT_EQ("Source", copy->GetName());
    EXPECT_EQ(kComputeQueueGraphics, copy->GetComputeQueueType());
    EXPECT_EQ(kCommandBufferExecutionAsyncCompute, copy->GetExecutionFlags());
    EXPECT_EQ(0u, copy->GetScriptObjectCount());
    // Equal sizes are required before the streams are compared, since the loop below reads both at
    // the same offset.
    ASSERT_EQ(source->GetStream().size(), copy->GetStream().size());
    EXPECT_EQ(source->GetTextures(), copy->GetTextures());
    EXPECT_EQ(source->GetMaterials(), copy->GetMaterials());
    ASSERT_EQ(1u, copy->GetPropertySheets().size());
    EXPECT_EQ(source->GetPropertySheets()[0], copy->GetPropertySheets()[0]) << "sheets are shared by reference";
    // The two references are the source's and the copy's. The test still holds its own reference
    // to the sheet it passed in, so the recorded sheet must be a separate object.
    EXPECT_EQ(2, copy->GetPropertySheets()[0]->GetRefCount());

    // Every record is the same, except that the copy's readback names no callback.
    size_t offset = 0;
    RenderingCommandRecord ours, theirs;
    while (ReadRenderingCommand(source->GetStream(), offset, ours) &&
           ReadRenderingCommand(copy->GetStream(), offset, theirs))
    {
        // The argument bytes run from the arguments' offset to the next record. With a block at 48
        // and the next record at 64, that is 16 bytes.
        const size_t size = ours.next - size_t(ours.arguments - source->GetStream().data());
        if (ours.kind == kRCRequestTextureAsyncReadback)
        {
            // This record can't be compared byte by byte, because the callback pointer has to
            // differ while the texture stays the same.
            rcb::TextureReadbackArgs a, b;
            std::memcpy(&a, ours.arguments, sizeof(a));
            std::memcpy(&b, theirs.arguments, sizeof(b));
            EXPECT_NE(nullptr, a.callback);
            EXPECT_EQ(nullptr, b.callback);
            EXPECT_EQ(a.texture, b.texture);
        }
        else
            EXPECT_EQ(0, std::memcmp(ours.arguments, theirs.arguments, size)) << GetRenderingCommandName(ours.kind);
        offset = ours.next;
    }
    // The loop also stops when either read fails, so reaching the end shows that every record was
    // compared.
    EXPECT_EQ(source->GetStream().size(), offset);

    // Released before the copy, to show that the copy's own references keep its objects alive.
    source->Release();
    EXPECT_EQ(1, copy->GetPropertySheets()[0]->GetRefCount()) << "the copy lives on alone";
    copy->Clear();
    EXPECT_TRUE(copy->WasCleared());
    EXPECT_TRUE(copy->GetStream().empty());
    copy->Release();
    sheet->Release();
    DestroyObjectHighLevel(texture);
}
// What a replay asks of the device, on a device that records its calls.
class CommandDeviceTest : public EngineTest
{
protected:
    // The previous devices are read after the base fixture's SetUp, so whatever it installed is
    // what TearDown puts back.
    void SetUp() override
    {
        EngineTest::SetUp();
        m_PreviousReal = GetUncheckedRealGfxDevice();
        m_Previous = GetUncheckedGfxDevice();
        SetRealGfxDevice(&m_Device);
        SetGfxDevice(&m_Device);
    }
    // The device is a member of the fixture and dies with it, so the globals must stop pointing at
    // it here. This comes before the base TearDown, which then runs on the earlier device.
    void TearDown() override
    {
        SetGfxDevice(m_Previous);
        SetRealGfxDevice(m_PreviousReal);
        EngineTest::TearDown();
    }
    RecordingGfxDevice m_Device;
    GfxDevice* m_PreviousReal = nullptr;
    GfxDevice* m_Previous = nullptr;
    ShaderPassContext m_Context;
};

TEST_F(CommandDeviceTest, AnEmptyBufferIsSkippedWithoutSavingOrRestoringState)
{
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Empty");
    RenderNodeQueue queue(kMemTempAlloc);
    // Drops whatever was recorded before this point, so that the empty list below speaks for the
    // replay alone.
    m_Device.ClearCalls();
    ExecuteCommandBuffer(*buffer, m_Context, queue, false, nullptr, kComputeQueueGraphics, nullptr);
    EXPECT_TRUE(m_Device.GetCalls().empty()) << m_Device.Describe();
    // One command is enough to make the buffer count as filled, and the same call now saves and
    // restores the depth bias.
    buffer->AddSetGlobalFloat(1, 2.0f);
    ExecuteCommandBuffer(*buffer, m_Context, queue, false, nullptr, kComputeQueueGraphics, nullptr);
    EXPECT_EQ(1u, m_Device.CountCalls(kGfxOpGetGlobalDepthBias)) << "a replay saves the depth bias";
    EXPECT_EQ(1u, m_Device.CountCalls(kGfxOpSetGlobalDepthBias)) << "and puts it back";
    buffer->Release();
}

TEST_F(CommandDeviceTest, AnEventOpensItsProfilingScopeEvenWhenNoBufferPassesTheMask)
{
    RenderingEvents events(kLightEventCount);
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Masked");
    buffer->AddSetGlobalFloat(1, 2.0f);
    events.AddCommandBuffer(kLightEventBeforeShadowMapPass, buffer, kShadowMapPassDirectionalCascade0);
    // The event list keeps the buffer from here on, so the test gives up its own reference at
    // once.
    buffer->Release();
    RenderNodeQueue queue(kMemTempAlloc);
    m_Device.ClearCalls();
    // The mask lets every pass through, so the missing scope can only come from the event having
    // no buffers.
    ExecuteLightEventCommandBuffers(&events, kLightEventAfterShadowMapPass, ~0u, m_Context, queue);
    EXPECT_EQ(0u, m_Device.CountCalls(kGfxOpBeginProfileEvent)) << "an event without buffers opens no scope";
    // The buffer was added for a directional cascade and the spot pass is asked for. The event has
    // a buffer, so its scope opens and closes, but the buffer is skipped. The counts still include
    // the call before this one, which added no scope.
    ExecuteLightEventCommandBuffers(&events, kLightEventBeforeShadowMapPass, kShadowMapPassSpot, m_Context, queue);
    EXPECT_EQ(1u, m_Device.CountCalls(kGfxOpBeginProfileEvent));
    EXPECT_EQ(1u, m_Device.CountCalls(kGfxOpEndProfileEvent));
    // Each replay reads the depth bias once, so a count of zero shows that no replay took place.
    EXPECT_EQ(0u, m_Device.CountCalls(kGfxOpGetGlobalDepthBias)) << "no buffer ran";
    EXPECT_EQ(std::string("CommandBuffer.BeforeShadowMapPass"),
              GetLightEventMarkers()[kLightEventBeforeShadowMapPass]->name);
    EXPECT_EQ(std::string("CommandBuffer.BeforeDepthTexture"), GetCameraEventMarkers()[0]->name);
}
TEST_F(CommandDeviceTest, RandomWriteTargetsBindTexturesThatAllowItAndBuffersWithTheirCounters)
{
    RenderTexture* writable = CreateObjectFromCode<RenderTexture>();
    RenderTexture* plain = CreateObjectFromCode<RenderTexture>();
    RenderTextureDesc desc;
    desc.width = desc.height = 4;
    desc.flags = kRenderTextureRandomWrite;
    writable->SetRenderTextureDesc(desc);
    writable->SetName("Writable");
    // The second texture reuses the description with only the flags cleared, so random write is
    // the one setting in which the two differ.
    desc.flags = 0;
    plain->SetRenderTextureDesc(desc);
    // The error quotes the texture's name, so the expected message depends on this one.
    plain->SetName("Plain");
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Random");
    buffer->AddSetRandomWriteTarget(1, buffer->RenderTextureRef(writable));
    buffer->AddSetRandomWriteTarget(2, buffer->RenderTextureRef(plain));
    buffer->AddClearRandomWriteTargets();
    RenderNodeQueue queue(kMemTempAlloc);
    LogCapture log;
    m_Device.ClearCalls();
    ExecuteCommandBuffer(*buffer, m_Context, queue, false, nullptr, kComputeQueueGraphics, nullptr);
    ASSERT_EQ(2u, m_Device.CountCalls(kGfxOpSetRandomWriteTargetTexture)) << m_Device.Describe();
    // The last call is the one for slot 2. The texture without random write still leads to a call,
    // with 0 in place of its ID, so the slot is emptied instead of keeping what it held.
    EXPECT_EQ("2, 0", m_Device.LastArguments(kGfxOpSetRandomWriteTargetTexture)) << "refused: bound as none";
    EXPECT_EQ(1u, m_Device.CountCalls(kGfxOpClearRandomWriteTargets));
    EXPECT_EQ(1, log.Count("CommandBuffer: RenderTexture 'Plain' cannot be used with SetRandomWriteTarget because it "
                           "does not have random write enabled"));
    buffer->Release();
    DestroyObjectHighLevel(writable);
    DestroyObjectHighLevel(plain);
}
// Compute commands on the compute shaders' recording device.
class ComputeCommandTest : public EngineTest
{
protected:
    // Besides the devices, the capability flags are saved, and compute support is then added to
    // whatever flags are already set.
    void SetUp() override
    {
        EngineTest::SetUp();
        m_PreviousReal = GetUncheckedRealGfxDevice();
        m_Previous = GetUncheckedGfxDevice();
        SetRealGfxDevice(&m_Compute);
        SetGfxDevice(&m_Compute);
        m_SavedCaps = GetGraphicsCaps().shaderCaps;
        GetGraphicsCaps().shaderCaps |= kShaderRequireCompute;
    }
    void TearDown() override
    {
        // The capabilities are global too. Writing back the whole saved word makes sure that a
        // device which had no compute support is again reported that way to later tests.
        GetGraphicsCaps().shaderCaps = m_SavedCaps;
        SetGfxDevice(m_Previous);
        SetRealGfxDevice(m_PreviousReal);
        EngineTest::TearDown();
    }
    computetest::ComputeDevice m_Compute;
    GfxDevice* m_PreviousReal = nullptr;
    GfxDevice* m_Previous = nullptr;
    uint32_t m_SavedCaps = 0;
};

// The texture has one level and the command asks for level 3. The error is logged, yet the texture
// is still bound.
TEST_F(ComputeCommandTest, ComputeTexturesBindTheirMipOrLevelZeroWithAnErrorEveryTime)
{
    ComputeShaderVariant variant;
    ComputeShaderKernel kernel = computetest::Kernel("CSMain");
    kernel.textures.push_back(computetest::Resource("_Input", 2, 2));
    variant.kernels.push_back(kernel);
    ComputeShader& shader = computetest::MakeComputeShader(variant);
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(4, 4, 4, 0));
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "ComputeTexture");
    buffer->AddSetComputeTextureParam(shader, 0, GetPropertyID("_Input"), texture, rcb::RTRef{-1, 0, -1}, 3);
    ShaderPassContext context;
    RenderNodeQueue queue(kMemTempAlloc);
    LogCapture log;
    ExecuteCommandBuffer(*buffer, context, queue, false, nullptr, kComputeQueueGraphics, nullptr);
    // The second replay of the same buffer shows that the error isn't limited to its first
    // occurrence, which is why two entries are expected.
    ExecuteCommandBuffer(*buffer, context, queue, false, nullptr, kComputeQueueGraphics, nullptr);
    // The ID is assigned while the program runs, so the expected text is put together here.
    const std::string message = "Attempting to bind MIP 3 of Texture ID " + std::to_string(texture->GetTextureID()) +
                                " as an UAV, but the texture only has 1 "
                                "MIP levels";
    EXPECT_EQ(2, log.Count(message)) << "posted every time";
    EXPECT_EQ(texture->GetTextureID(), shader.GetKernelRecord(0)->bindings.textureIDs[0]);
    EXPECT_EQ(2, shader.GetKernelRecord(0)->bindings.textureDimensions[0]);
    buffer->Release();
    DestroyObjectHighLevel(texture);
    DeleteObjectAndUnregister(&shader);
}

// One parameter is set to 2.5, a dispatch follows, and the parameter is then set to 4. A replay
// that gathered parameters before dispatching would send 4.
TEST_F(ComputeCommandTest, ComputeParametersAndDispatchesReachTheShaderInStreamOrder)
{
    ComputeShader& shader = computetest::MakeComputeShader(computetest::ParamsVariant());
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Compute");
    const float speed = 2.5f;
    buffer->AddSetComputeParam(shader, GetPropertyID("_Speed"), &speed, 4);
    buffer->AddDispatchCompute(shader, 0, 2, 3, 4);
    const float faster = 4.0f;
    buffer->AddSetComputeParam(shader, GetPropertyID("_Speed"), &faster, 4);
    ShaderPassContext context;
    RenderNodeQueue queue(kMemTempAlloc);
    ExecuteCommandBuffer(*buffer, context, queue, false, nullptr, kComputeQueueGraphics, nullptr);
    ASSERT_EQ(1u, m_Compute.CountCalls(kGfxOpDispatchComputeProgram)) << m_Compute.Describe();
    EXPECT_NE(std::string::npos, m_Compute.LastArguments(kGfxOpDispatchComputeProgram).find("2, 3, 4"))
        << m_Compute.LastArguments(kGfxOpDispatchComputeProgram);
    // Four bytes must have been sent before a float can be read from the start of the data.
    ASSERT_GE(m_Compute.sentData.size(), 4u);
    EXPECT_EQ(2.5f, computetest::FloatAt(m_Compute.sentData, 0)) << "the value set before the dispatch";
    buffer->Release();
    DeleteObjectAndUnregister(&shader);
}

// Indirect dispatches find their argument buffer by its handle while it lives; counters are copied from buffers
// that have one, at the destination offset.
TEST_F(ComputeCommandTest, IndirectDispatchesAndCounterCopiesReachTheDeviceWithTheirBuffers)
{
    ComputeShader& shader = computetest::MakeComputeShader(computetest::ParamsVariant());
    ComputeBuffer arguments(3, 4, 256, 0), counted(4, 4, 4, 0), plain(4, 4, 16, 0);
    ASSERT_NE(nullptr, arguments.GetBuffer());
    // The lookup by handle must find a live buffer, because the replay of an indirect dispatch
    // depends on it.
    EXPECT_EQ(&arguments, ComputeBuffer::FindByID(arguments.GetID()));
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemRenderer, "Indirect");
    buffer->AddDispatchCompute(shader, 0, arguments, 12);
    buffer->AddCopyCounterValue(counted, arguments, 4);
    // This buffer is created like the counted one except for its third argument, 16 instead of 4,
    // and its copy must not reach the device.
    buffer->AddCopyCounterValue(plain, arguments, 8);
    ShaderPassContext context;
    RenderNodeQueue queue(kMemTempAlloc);
    ExecuteCommandBuffer(*buffer, context, queue, false, nullptr, kComputeQueueGraphics, nullptr);
    ASSERT_EQ(1u, m_Compute.CountCalls(kGfxOpDispatchComputeProgramIndirect)) << m_Compute.Describe();
    EXPECT_NE(std::string::npos, m_Compute.LastArguments(kGfxOpDispatchComputeProgramIndirect).find(", 12"))
        << m_Compute.LastArguments(kGfxOpDispatchComputeProgramIndirect);
    EXPECT_EQ(0u, m_Compute.CountCalls(kGfxOpDispatchComputeProgram));
    ASSERT_EQ(1u, m_Compute.CountCalls(kGfxOpCopyComputeBufferCount)) << "only the buffer with a counter";
    // The two copies were recorded with offsets 4 and 8, so finding 4 identifies the counted
    // buffer's copy as the one that arrived.
    EXPECT_NE(std::string::npos, m_Compute.LastArguments(kGfxOpCopyComputeBufferCount).find(", 4"));

    // A buffer that no longer lives dispatches nothing.
    RenderingCommandBuffer* dropped = RenderingCommandBuffer::Create(kMemRenderer, "Dropped");
    {
        // The inner block destroys this buffer after the dispatch is recorded and before the
        // replay, so the recorded handle no longer leads to anything.
        ComputeBuffer gone(3, 4, 256, 0);
        dropped->AddDispatchCompute(shader, 0, gone, 0);
    }
    // The indirect dispatch of the first replay would otherwise still be counted.
    m_Compute.ClearCalls();
    ExecuteCommandBuffer(*dropped, context, queue, false, nullptr, kComputeQueueGraphics, nullptr);
    EXPECT_EQ(0u, m_Compute.CountCalls(kGfxOpDispatchComputeProgramIndirect));
    dropped->Release();
    buffer->Release();
    DeleteObjectAndUnregister(&shader);
}
} // namespace
