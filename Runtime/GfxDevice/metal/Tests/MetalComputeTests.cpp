/*
 * Sends compute work through the Metal device and checks the outcome: recorded Metal calls,
 * validation violations, console messages, argument digests and bytes read back. A kernel travels
 * as one blob, its source text followed by three 32-bit threadgroup sizes, which
 * CreateComputeProgram turns into a program to be bound, dispatched and destroyed. The buffer
 * tests cover reads, writes, copies and asynchronous readbacks. Recorder and digests are reached
 * through static calls, so a test opens a recording, or clears the digests, before the step it
 * looks at, and fetches the calls while the recording is still open.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalDrawTestFixture.h"

#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/TextureUploadDesc.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Tests/Support/LogCapture.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// The entry point has to be called computeMain: the bad-blob test below compiles a kernel named
// other and gets no program.
const char kKernelSource[] = R"(
kernel void computeMain(device float* data [[buffer(0)]], uint id [[thread_position_in_grid]])
{
    data[id] = 1.0;
}
)";

// The string's range leaves out a terminating zero, so the sizes start right after the last source
// byte. They are copied in the machine's own byte order and add 3 * 4 = 12 bytes to the blob.
std::vector<uint8_t> ComputeBlob(const std::string& source, uint32_t x, uint32_t y, uint32_t z)
{
    std::vector<uint8_t> blob(source.begin(), source.end());
    const uint32_t threads[3] = {x, y, z};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(threads);
    blob.insert(blob.end(), bytes, bytes + sizeof(threads));
    return blob;
}

// A test on this fixture starts with no validation violations and has to end with none, so one
// that provokes a violation on purpose must clear it before it returns.
class MetalComputeTest : public MetalDrawTest
{
protected:
    void SetUp() override
    {
        MetalDrawTest::SetUp();
        MTLValidation::Clear();
    }
    void TearDown() override
    {
        // Counted before the base teardown, so the figure covers the test and not what the base
        // class does afterwards.
        EXPECT_EQ(0u, MTLValidation::Count()) << MTLValidation::Describe();
        MetalDrawTest::TearDown();
    }
    void* Create(const std::vector<uint8_t>& blob) { return Device().CreateComputeProgram(blob.data(), blob.size()); }
    static size_t CountOf(const std::vector<std::string>& selectors, const char* selector)
    {
        return size_t(std::count(selectors.begin(), selectors.end(), std::string(selector)));
    }
};
} // namespace

TEST_F(MetalComputeTest, BadBlobsGiveNoProgramWithTheirMessages)
{
    struct Case
    {
        std::vector<uint8_t> blob;
        const char* message;
        bool printed; // on the console, else an error entry
    };
    // Each blob gets one step further than the one before. Eleven bytes cannot hold the 12 bytes
    // of sizes; the second has its sizes but does not compile; the third compiles but has no
    // computeMain.
    const Case cases[] = {
        {std::vector<uint8_t>(11, 0), "shorter than its threadgroup size", false},
        {ComputeBlob("#error broken\n", 1, 1, 1), "Metal: Failed to create compute library\n", true},
        {ComputeBlob("kernel void other(device float* d [[buffer(0)]]) {}\n", 1, 1, 1),
         "Metal: Failed to get shader entry point\n", true},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps an earlier message from satisfying a later check.
        LogCapture log;
        EXPECT_EQ(nullptr, Create(c.blob)) << c.message;
        // A printed message is searched for inside the console text, so other output may surround
        // it. An error entry has to occur exactly once.
        if (c.printed)
            EXPECT_NE(std::string::npos, log.Console().find(c.message)) << log.Console();
        else
            EXPECT_EQ(1, log.Count(c.message)) << log.Console();
    }
}

TEST_F(MetalComputeTest, ADispatchRunsTheProgramsThreadgroupAndEndsTheEncoder)
{
    void* program = Create(ComputeBlob(kKernelSource, 8, 4, 1));
    ASSERT_NE(nullptr, program);
    // One float for each thread: 2 groups of 8 * 4 * 1 make 64 threads, and 64 floats take the 256
    // bytes passed below.
    const std::vector<float> zeros(64, 0.0f);
    GfxBuffer* buffer = MakeBuffer(kGfxBufferTargetStructured, zeros.data(), 256, 4);
    // Only these three selectors are kept, so selectors.back() below is the last of these, not the
    // last Metal call of all.
    MetalRecording recording(MTLRecorder::Selectors(
        {"dispatchThreadgroups:threadsPerThreadgroup:", "endEncoding", "setComputePipelineState:"}));
    Device().SetComputeProgram(program);
    Metal().BindBufferById(static_cast<BufferMetal*>(buffer)->GetID(), 0, 0, true);
    Device().DispatchComputeProgram(program, 2, 1, 1);
    // Checked before FlushCommands, so it is the dispatch itself and not the flush that has to
    // close the encoder.
    EXPECT_EQ(nullptr, Context().GetComputeEncoder());
    const std::vector<std::string> selectors = MTLRecorder::Selectors();
    EXPECT_EQ(1u, CountOf(selectors, "setComputePipelineState:"));
    ASSERT_EQ(1u, CountOf(selectors, "dispatchThreadgroups:threadsPerThreadgroup:"));
    const MTLRecordedCall dispatch = MTLRecorder::CallsTo("dispatchThreadgroups:threadsPerThreadgroup:").front();
    // The last argument is the threadgroup size, which came from the blob; the first is the number
    // of groups, which came from the dispatch call.
    EXPECT_EQ("{8, 4, 1}", dispatch.arguments.back().ToString());
    EXPECT_EQ("{2, 1, 1}", dispatch.arguments.front().ToString());
    EXPECT_EQ("endEncoding", selectors.back());
    Device().FlushCommands();
    // Destroying the program takes its pipeline out of the cache.
    const size_t pipelines = Metal().GetComputePipelineCount();
    // With a count of 0, pipelines - 1 below would wrap round to a huge size_t, so the test stops
    // here first.
    ASSERT_GE(pipelines, 1u);
    // The call also sets the caller's pointer to null, which the next line checks, so the
    // destroyed program cannot be reached through it again.
    Device().DestroyComputeProgram(program);
    EXPECT_EQ(nullptr, program);
    EXPECT_EQ(pipelines - 1, Metal().GetComputePipelineCount());
}

TEST_F(MetalComputeTest, AnOversizedThreadgroupIsCreatedWithTheMessageAndItsDispatchIsTheLayersViolation)
{
    LogCapture log;
    // 1024 * 2 * 1 = 2048 threads are over the limit of 512, yet creation still returns a program
    // and only prints a message. The dispatch then goes through to the validation layer, which
    // counts one violation.
    void* program = Create(ComputeBlob(kKernelSource, 1024, 2, 1));
    ASSERT_NE(nullptr, program);
    EXPECT_EQ("Metal: Compute shader (computeMain) has 2048 threads in a threadgroup which is more than the "
              "supported max of 512 in this device\n",
              log.Console());
    Device().DispatchComputeProgram(program, 1, 1, 1);
    EXPECT_EQ(1u, MTLValidation::Count(MTLValidationRule::kThreadgroupSize));
    // This violation was expected. Left in place, it would make the zero check in TearDown fail.
    MTLValidation::Clear();
    Device().DestroyComputeProgram(program);
}

namespace
{
// A device without indirect dispatch: the counts are read on the CPU.
class MetalComputeCPUIndirectTest : public MetalComputeTest
{
protected:
    // The caps tests expect hasIndirectDraws to be false for this same list of sets.
    MTLDeviceFacts Facts() const override
    {
        MTLDeviceFacts facts;
        facts.featureSets = {0, 1, 2, 3};
        return facts;
    }
};
} // namespace

TEST_F(MetalComputeCPUIndirectTest, IndirectCountsReadOnTheCPUDispatchOnlyInsideTheBufferAndNotAllZero)
{
    void* program = Create(ComputeBlob(kKernelSource, 4, 1, 1));
    ASSERT_NE(nullptr, program);
    const uint32_t words[6] = {0, 0, 0, 3, 1, 1};
    // Dynamic usage keeps the buffer out of private storage, as the read test further down
    // asserts, so the CPU can get at the words.
    GfxBuffer* arguments = MakeBuffer(kGfxBufferTargetStructured, words, sizeof(words), 4, kGfxBufferUsageDynamic);
    struct Case
    {
        uint32_t offset;
        size_t dispatches;
    };
    // Three counts take 12 of the buffer's 24 bytes. Offset 0 finds {0, 0, 0} and dispatches
    // nothing; 12 finds {3, 1, 1} and dispatches once; 16 would need bytes up to 28, past the end,
    // and is dropped.
    const Case cases[] = {{0, 0}, {12, 1}, {16, 0}};
    for (const Case& c : cases)
    {
        MetalRecording recording(MTLRecorder::Selectors({"dispatchThreadgroups:threadsPerThreadgroup:"}));
        Device().SetComputeProgram(program);
        Device().DispatchComputeProgramIndirect(program, arguments, c.offset);
        // This holds for the skipped dispatches too: they must not leave an encoder open.
        EXPECT_EQ(nullptr, Context().GetComputeEncoder()) << c.offset;
        EXPECT_EQ(c.dispatches, MTLRecorder::Calls().size()) << c.offset;
    }
    Device().FlushCommands();
    Device().DestroyComputeProgram(program);
}

namespace
{
class MetalComputeBufferTest : public MetalDrawTest
{
protected:
    // The size is given in bytes, so six words make 24, with a stride of 4. The cast relies on the
    // fixture's device being the Metal one.
    BufferMetal* Compute(uint32_t target, uint32_t usage, const std::vector<uint32_t>& words)
    {
        return static_cast<BufferMetal*>(MakeBuffer(target, words.data(), uint32_t(words.size() * 4), 4, usage));
    }
};

// Static usage puts the buffer in private storage, which the CPU cannot read, so the data has to
// come through one blit copy. The shared buffer must give the same bytes with no copy at all.
TEST_F(MetalComputeBufferTest, ReadingAPrivateBufferCopiesItOnABlitWaitsAndAnswersItsBytes)
{
    struct Case
    {
        const char* name;
        uint32_t usage;
        bool privateStorage;
    };
    const Case cases[] = {{"private", kGfxBufferUsageStatic, true}, {"shared", kGfxBufferUsageDynamic, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BufferMetal* buffer = Compute(kGfxBufferTargetStructured, c.usage, {1, 2, 3, 4, 5, 6});
        // The copy count below means nothing if the usage did not lead to the intended storage, so
        // a mismatch ends the test.
        ASSERT_EQ(c.privateStorage, buffer->GetStorageMode() == MTLStorageModePrivate);
        std::vector<MTLRecordedCall> copies;
        uint32_t read[3] = {};
        {
            MetalRecording recording(
                MTLRecorder::Selectors({"copyFromBuffer:sourceOffset:toBuffer:destinationOffset:size:"}));
            // Past the end only what lies inside is read.
            Device().GetComputeBufferData(buffer, read, 12, 12);
            copies = MTLRecorder::Calls();
        }
        // Twelve bytes from byte 12 of 24 are the words at index 3 to 5.
        EXPECT_EQ((std::vector<uint32_t>{4, 5, 6}), std::vector<uint32_t>(read, read + 3));
        EXPECT_EQ(c.privateStorage ? 1u : 0u, copies.size());
        const uint32_t write[2] = {70, 80};
        // Eight bytes written at byte 4 replace the words at index 1 and 2, so 2 and 3 become 70
        // and 80 and the neighbours must survive.
        Device().SetComputeBufferData(buffer, write, sizeof(write), 4);
        uint32_t all[6] = {};
        Device().GetComputeBufferData(buffer, all, sizeof(all), 0);
        EXPECT_EQ((std::vector<uint32_t>{1, 70, 80, 4, 5, 6}), std::vector<uint32_t>(all, all + 6));
    }
}

TEST_F(MetalComputeBufferTest, CopyBufferAndTheCounterCopyRunOnBlitsAndTheDestinationWaitsForThem)
{
    BufferMetal* source = Compute(kGfxBufferTargetStructured, kGfxBufferUsageStatic, {9, 8, 7, 6});
    BufferMetal* destination = Compute(kGfxBufferTargetStructured, kGfxBufferUsageDynamic, {0, 0, 0, 0});
    // Metal allows one open encoder on a command buffer, so with a render pass open the copy has
    // to end it before it can start a blit.
    Context().EnsureRenderEncoder();
    Device().CopyBuffer(source, destination);
    // The pass ends for the blit.
    EXPECT_FALSE(Context().IsRenderEncoderOpen());
    uint32_t read[4] = {};
    // The destination is shared and is read without a blit of its own, so the values are right
    // only if the read waits until the GPU has finished the earlier copy.
    Device().GetComputeBufferData(destination, read, sizeof(read), 0);
    EXPECT_EQ((std::vector<uint32_t>{9, 8, 7, 6}), std::vector<uint32_t>(read, read + 4));

    // Bit 7 added to the target gives the buffer its counter. The destination was made without
    // that bit, which the last check relies on.
    BufferMetal* counted = Compute(kGfxBufferTargetStructured | (1u << 7), kGfxBufferUsageDynamic, {1, 1});
    ASSERT_TRUE(counted->HasCounter());
    Device().SetComputeBufferCounterValue(counted, 42);
    // The count lands at byte 8, the word at index 2, so 7 becomes 42 and the other three words
    // stay.
    Device().CopyComputeBufferCount(counted, destination, 8);
    Device().GetComputeBufferData(destination, read, sizeof(read), 0);
    EXPECT_EQ((std::vector<uint32_t>{9, 8, 42, 6}), std::vector<uint32_t>(read, read + 4));
    // A buffer without a counter keeps its bytes.
    Device().SetComputeBufferCounterValue(destination, 5);
    Device().GetComputeBufferData(destination, read, sizeof(read), 0);
    EXPECT_EQ((std::vector<uint32_t>{9, 8, 42, 6}), std::vector<uint32_t>(read, read + 4));
}
} // namespace

namespace
{
// Copies raw bytes, so both types must have the same layout and the description must be no smaller
// than the request.
GfxAsyncReadbackRequest Request(const AsyncReadbackDescription& description)
{
    GfxAsyncReadbackRequest request;
    std::memcpy(&request, &description, sizeof(request));
    return request;
}

TEST_F(MetalComputeBufferTest, AnAsyncBufferReadbackGoesFromIdleToPendingToDoneAndARequestThatDoesNotFitChangesNothing)
{
    BufferMetal* buffer = Compute(kGfxBufferTargetStructured, kGfxBufferUsageStatic, {11, 22, 33, 44});
    GfxAsyncReadbackData* data = Device().CreateAsyncReadbackData();
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(int32_t(GfxAsyncReadbackData::kStatusNone), data->GetStatus());
    uint32_t read[2] = {};
    AsyncReadbackDescription d = {};
    d.source = buffer->GetID();
    d.destination = read;
    // For a buffer, x and width are in bytes: 8 bytes from byte 4 are the words at index 1 and 2,
    // which hold 22 and 33.
    d.x = 4;
    d.width = 8;
    d.height = d.depth = 1;
    // Nothing else was encoded: the request's own commit carries the blit.
    Device().RequestAsyncReadback(data, Request(d));
    // The GPU may finish before the status is read, so both in flight and done are accepted here.
    const int32_t requested = data->GetStatus();
    EXPECT_TRUE(requested == GfxAsyncReadbackData::kStatusInFlight || requested == GfxAsyncReadbackData::kStatusDone);
    // With true the update must leave the request done, whichever of the two states it was in, and
    // only then is read compared.
    Device().UpdateAsyncReadbackData(data, true);
    EXPECT_EQ(int32_t(GfxAsyncReadbackData::kStatusDone), data->GetStatus());
    EXPECT_EQ((std::vector<uint32_t>{22, 33}), std::vector<uint32_t>(read, read + 2));

    // Back to none first; otherwise the done status of the previous request would hide whether the
    // rejected one changed anything.
    data->SetStatus(GfxAsyncReadbackData::kStatusNone);
    d.x = 12; // 8 bytes from 12 of 16
    Device().RequestAsyncReadback(data, Request(d));
    EXPECT_EQ(int32_t(GfxAsyncReadbackData::kStatusNone), data->GetStatus());
    Device().DeleteAsyncReadbackData(data);
}

TEST_F(MetalComputeBufferTest, AnAsyncTextureReadbackCopiesItsRegionConvertedToTheRequestedFormat)
{
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    TextureUploadDesc desc;
    desc.format = kFormatRGBA8_UNorm;
    desc.data = pixels.data();
    desc.dataSize = pixels.size();
    desc.width = 2;
    desc.height = 2;
    Device().UploadTexture2D(TextureID(20), desc);
    ASSERT_NE(nullptr, Metal().GetTextures().GetTexture(TextureID(20)));
    GfxAsyncReadbackData* data = Device().CreateAsyncReadbackData();
    uint8_t read[8] = {};
    AsyncReadbackDescription d = {};
    d.source = 20;
    d.destination = read;
    // The requested format is the uploaded one, so the bytes must arrive unaltered. Row 1 of the 2
    // x 2 image starts at byte 2 * 4 = 8, which gives the values 9 to 16.
    d.format = kFormatRGBA8_UNorm;
    d.dimension = 1;
    d.x = 0;
    d.y = 1;
    d.width = 2;
    d.height = 1;
    d.depth = 1;
    d.sourceExtent = 1 | (1u << 24);
    std::vector<MTLRecordedCall> copies;
    {
        MetalRecording recording(MTLRecorder::Selectors(
            {"copyFromTexture:sourceSlice:sourceLevel:sourceOrigin:sourceSize:toBuffer:destinationOffset:"
             "destinationBytesPerRow:destinationBytesPerImage:"}));
        Device().RequestAsyncReadback(data, Request(d));
        // Taken before the recording goes out of scope at the end of this block.
        copies = MTLRecorder::Calls();
    }
    Device().UpdateAsyncReadbackData(data, true);
    EXPECT_EQ(1u, copies.size());
    EXPECT_EQ(int32_t(GfxAsyncReadbackData::kStatusDone), data->GetStatus());
    EXPECT_EQ((std::vector<uint8_t>{9, 10, 11, 12, 13, 14, 15, 16}), std::vector<uint8_t>(read, read + 8));
    Device().DeleteAsyncReadbackData(data);
}
} // namespace

namespace
{
const char kBoundKernelSource[] = R"(
struct Params
{
    float4 scale;
};
kernel void computeMain(constant Params& params [[buffer(0)]], device float* data [[buffer(1)]],
                        texture2d<float> source [[texture(0)]], uint id [[thread_position_in_grid]])
{
    data[id] = params.scale.x;
}
)";

// The first dispatch digest's range of the use and index; 0 when it read none.
uint64_t KernelDigest(const char* use, NSUInteger index)
{
    // The search stops at the first selector that begins with "dispatch" and ignores later ones,
    // so old digests have to be cleared before each case. A result of 0 means either no dispatch
    // or no such range, which is why the callers can test for a bound resource with a plain
    // non-zero check.
    for (const MTLCommandDigest& digest : MTLExecution::Digests())
        if (digest.selector.compare(0, 8, "dispatch") == 0)
        {
            const MTLRangeDigest* range = digest.Find(use, index);
            return range != nullptr ? range->digest : 0;
        }
    return 0;
}

TEST_F(MetalComputeBufferTest, AKernelReadsItsConstantsFromTheDataBlockOrAnOutsideBufferAndItsResourcesByID)
{
    struct Case
    {
        const char* name;
        bool outsideConstants;
    };
    const Case cases[] = {{"own constants", false}, {"outside buffer", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MTLExecution::ClearDigests();
        // sizeof counts the literal's terminating zero; the - 1 drops it so the threadgroup sizes
        // follow the source directly.
        std::vector<uint8_t> blob(kBoundKernelSource, kBoundKernelSource + sizeof(kBoundKernelSource) - 1);
        const uint32_t threads[3] = {4, 1, 1};
        blob.insert(blob.end(), reinterpret_cast<const uint8_t*>(threads),
                    reinterpret_cast<const uint8_t*>(threads) + sizeof(threads));
        void* program = Device().CreateComputeProgram(blob.data(), blob.size());
        ASSERT_NE(nullptr, program);
        BufferMetal* output = Compute(kGfxBufferTargetStructured, kGfxBufferUsageDynamic, {0, 0, 0, 0});
        // The data block holds 16 bytes of padding and then the 16 bytes of parameters.
        const float block[8] = {9, 9, 9, 9, 2.5f, 0, 0, 0};
        // Both blocks have different values before and after byte 16, so a wrong source or a wrong
        // offset gives a different digest.
        const float outside[8] = {7, 7, 7, 7, 3.5f, 1, 1, 1};
        BufferMetal* constants = static_cast<BufferMetal*>(
            MakeBuffer(kGfxBufferTargetConstant, outside, sizeof(outside), 0, kGfxBufferUsageDynamic));
        const std::vector<uint8_t> pixels(16, 0x55);
        TextureUploadDesc desc;
        desc.format = kFormatRGBA8_UNorm;
        desc.data = pixels.data();
        desc.dataSize = pixels.size();
        desc.width = desc.height = 2;
        Device().UploadTexture2D(TextureID(30), desc);

        Device().SetComputeProgram(program);
        GfxComputeResourceBinding binding = {};
        if (c.outsideConstants)
        {
            // The handle carries the buffer's ID widened to a pointer, not an address. The bit in
            // the first value marks the outside buffer, and the length of 16 is written as -1 - 16
            // = -17, where the data block case uses a plain 16.
            binding.handle = reinterpret_cast<void*>(uintptr_t(constants->GetID()));
            binding.values[0] = int32_t(0u | kComputeBindTextureBit);
            binding.values[1] = 16;
            binding.values[2] = -1 - 16;
        }
        else
        {
            binding.values[0] = 0;
            binding.values[1] = 16;
            binding.values[2] = 16;
        }
        // The data block is passed in both cases, so the outside case also proves that the buffer
        // wins over it.
        Device().SetComputeResourceBindings(1, &binding, 1, sizeof(block), block);
        ComputeKernelBindings resources;
        resources.textureCount = 1;
        resources.textureBindPoints[0] = 0;
        // The kernel declares no sampler, and -1 says that the texture has none to bind.
        resources.samplerBindPoints[0] = -1;
        resources.textureIDs[0] = TextureID(30);
        resources.bufferCount = 0;
        resources.randomWriteCount = 1;
        // Bind point 1 matches the kernel's [[buffer(1)]]; the constants already hold buffer 0.
        resources.randomWriteBindPoints[0] = 1;
        resources.randomWriteBuffers[0] = output->GetID();
        Device().UpdateComputeResources(&resources);
        Device().DispatchComputeProgram(program, 1, 1, 1);
        RunFrame();
        const float expected[4] = {c.outsideConstants ? 3.5f : 2.5f, 0, 0, 0};
        const float expectedOutside[4] = {3.5f, 1, 1, 1};
        // The digest covers the 16 bytes from byte 16 on: {2.5, 0, 0, 0} from the data block or
        // {3.5, 1, 1, 1} from the outside buffer. An ignored offset would yield the 9s or the 7s
        // instead.
        EXPECT_EQ(MTLExecution::DigestBytes(c.outsideConstants ? expectedOutside : expected, 16),
                  KernelDigest("kernel buffer", 0));
        EXPECT_NE(0u, KernelDigest("kernel buffer", 1));
        EXPECT_NE(0u, KernelDigest("kernel texture", 0));
        Device().DestroyComputeProgram(program);
        // The next case uploads to the same ID, so the texture is removed to let it start afresh.
        Device().DeleteTexture(TextureID(30));
    }
}
} // namespace
