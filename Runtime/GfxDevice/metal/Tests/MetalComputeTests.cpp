#include "Runtime/GfxDevice/metal/Tests/MetalDrawTestFixture.h"

#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/TextureUploadDesc.h"
#include "Tests/Support/LogCapture.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
const char kKernelSource[] = R"(
kernel void computeMain(device float* data [[buffer(0)]], uint id [[thread_position_in_grid]])
{
    data[id] = 1.0;
}
)";

std::vector<uint8_t> ComputeBlob(const std::string& source, uint32_t x, uint32_t y, uint32_t z)
{
    std::vector<uint8_t> blob(source.begin(), source.end());
    const uint32_t threads[3] = {x, y, z};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(threads);
    blob.insert(blob.end(), bytes, bytes + sizeof(threads));
    return blob;
}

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
    const Case cases[] = {
        {std::vector<uint8_t>(11, 0), "shorter than its threadgroup size", false},
        {ComputeBlob("#error broken\n", 1, 1, 1), "Metal: Failed to create compute library\n", true},
        {ComputeBlob("kernel void other(device float* d [[buffer(0)]]) {}\n", 1, 1, 1),
         "Metal: Failed to get shader entry point\n", true},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(nullptr, Create(c.blob)) << c.message;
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
    const std::vector<float> zeros(64, 0.0f);
    GfxBuffer* buffer = MakeBuffer(kGfxBufferTargetStructured, zeros.data(), 256, 4);
    MetalRecording recording(MTLRecorder::Selectors(
        {"dispatchThreadgroups:threadsPerThreadgroup:", "endEncoding", "setComputePipelineState:"}));
    Device().SetComputeProgram(program);
    Metal().BindBufferById(static_cast<BufferMetal*>(buffer)->GetID(), 0, 0, true);
    Device().DispatchComputeProgram(program, 2, 1, 1);
    EXPECT_EQ(nullptr, Context().GetComputeEncoder());
    const std::vector<std::string> selectors = MTLRecorder::Selectors();
    EXPECT_EQ(1u, CountOf(selectors, "setComputePipelineState:"));
    ASSERT_EQ(1u, CountOf(selectors, "dispatchThreadgroups:threadsPerThreadgroup:"));
    const MTLRecordedCall dispatch = MTLRecorder::CallsTo("dispatchThreadgroups:threadsPerThreadgroup:").front();
    EXPECT_EQ("{8, 4, 1}", dispatch.arguments.back().ToString());
    EXPECT_EQ("{2, 1, 1}", dispatch.arguments.front().ToString());
    EXPECT_EQ("endEncoding", selectors.back());
    Device().FlushCommands();
    Device().DestroyComputeProgram(program);
    EXPECT_EQ(nullptr, program);
}

TEST_F(MetalComputeTest, AnOversizedThreadgroupIsCreatedWithTheMessageAndItsDispatchIsTheLayersViolation)
{
    LogCapture log;
    void* program = Create(ComputeBlob(kKernelSource, 1024, 2, 1));
    ASSERT_NE(nullptr, program);
    EXPECT_EQ("Metal: Compute shader (computeMain) has 2048 threads in a threadgroup which is more than the "
              "supported max of 512 in this device\n",
              log.Console());
    Device().DispatchComputeProgram(program, 1, 1, 1);
    EXPECT_EQ(1u, MTLValidation::Count(MTLValidationRule::kThreadgroupSize));
    MTLValidation::Clear();
    Device().DestroyComputeProgram(program);
}

namespace
{
// A device without indirect dispatch: the counts are read on the CPU.
class MetalComputeCPUIndirectTest : public MetalComputeTest
{
protected:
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
    GfxBuffer* arguments = MakeBuffer(kGfxBufferTargetStructured, words, sizeof(words), 4, kGfxBufferUsageDynamic);
    struct Case
    {
        uint32_t offset;
        size_t dispatches;
    };
    const Case cases[] = {{0, 0}, {12, 1}, {16, 0}};
    for (const Case& c : cases)
    {
        MetalRecording recording(MTLRecorder::Selectors({"dispatchThreadgroups:threadsPerThreadgroup:"}));
        Device().SetComputeProgram(program);
        Device().DispatchComputeProgramIndirect(program, arguments, c.offset);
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
    BufferMetal* Compute(uint32_t target, uint32_t usage, const std::vector<uint32_t>& words)
    {
        return static_cast<BufferMetal*>(MakeBuffer(target, words.data(), uint32_t(words.size() * 4), 4, usage));
    }
};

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
        EXPECT_EQ((std::vector<uint32_t>{4, 5, 6}), std::vector<uint32_t>(read, read + 3));
        EXPECT_EQ(c.privateStorage ? 1u : 0u, copies.size());
        const uint32_t write[2] = {70, 80};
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
    Context().EnsureRenderEncoder();
    Device().CopyBuffer(source, destination);
    // The pass ends for the blit.
    EXPECT_FALSE(Context().IsRenderEncoderOpen());
    uint32_t read[4] = {};
    Device().GetComputeBufferData(destination, read, sizeof(read), 0);
    EXPECT_EQ((std::vector<uint32_t>{9, 8, 7, 6}), std::vector<uint32_t>(read, read + 4));

    BufferMetal* counted = Compute(kGfxBufferTargetStructured | (1u << 7), kGfxBufferUsageDynamic, {1, 1});
    ASSERT_TRUE(counted->HasCounter());
    Device().SetComputeBufferCounterValue(counted, 42);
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
    d.x = 4;
    d.width = 8;
    d.height = d.depth = 1;
    // Nothing else was encoded: the request's own commit carries the blit.
    Device().RequestAsyncReadback(data, Request(d));
    const int32_t requested = data->GetStatus();
    EXPECT_TRUE(requested == GfxAsyncReadbackData::kStatusInFlight || requested == GfxAsyncReadbackData::kStatusDone);
    Device().UpdateAsyncReadbackData(data, true);
    EXPECT_EQ(int32_t(GfxAsyncReadbackData::kStatusDone), data->GetStatus());
    EXPECT_EQ((std::vector<uint32_t>{22, 33}), std::vector<uint32_t>(read, read + 2));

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
        copies = MTLRecorder::Calls();
    }
    Device().UpdateAsyncReadbackData(data, true);
    EXPECT_EQ(1u, copies.size());
    EXPECT_EQ(int32_t(GfxAsyncReadbackData::kStatusDone), data->GetStatus());
    EXPECT_EQ((std::vector<uint8_t>{9, 10, 11, 12, 13, 14, 15, 16}), std::vector<uint8_t>(read, read + 8));
    Device().DeleteAsyncReadbackData(data);
}
} // namespace
