// Attribute buffers: built from descriptions (initial data of every length, empty and overflowing sizes), copied,
// planned between buffers by name and gathered into GPU words, every list clipped to the words both sides hold.

#include "Modules/VFX/Tests/VFXTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace vfxtest;

class VFXAttributeBufferTest : public EngineTest
{
};

struct InitCase
{
    const char* what;
    uint32_t capacity;
    uint32_t stride;
    std::vector<uint32_t> initialData;
    std::vector<uint32_t> words;
};

TEST_F(VFXAttributeBufferTest, DescriptionsGiveTheirWordsZeroedWhereTheInitialDataEnds)
{
    const std::vector<InitCase> cases = {
        {"no initial data", 2, 2, {}, {0, 0, 0, 0}},
        {"every word", 2, 2, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"three words of eight", 4, 2, {7, 8, 9}, {7, 8, 9, 0, 0, 0, 0, 0}},
        {"more words than the buffer", 1, 2, {5, 6, 7, 8}, {5, 6}},
        {"stride 0", 4, 0, {1, 2}, {}},
        {"capacity 0", 0, 3, {}, {}},
    };
    for (const InitCase& c : cases)
    {
        VFXAttributeBuffer buffer;
        VFXCPUBufferDesc desc = CPUDesc(c.capacity, c.stride, {Element("position", kVFXValueFloat3, 0)});
        desc.layout.push_back(Element("lifetime", kVFXValueFloat, 3));
        for (uint32_t word : c.initialData)
            desc.initialData.data.push_back(word);
        buffer.InitFromDesc(desc);
        EXPECT_EQ(c.words, Words(buffer)) << c.what;
        EXPECT_EQ(c.capacity, buffer.GetCapacity()) << c.what;
        EXPECT_EQ(c.stride, buffer.GetStride()) << c.what;
        // The layout is filled whatever the words.
        int32_t type = 0;
        uint32_t offset = 0;
        ASSERT_TRUE(buffer.FindAttribute(Name("lifetime"), type, offset)) << c.what;
        EXPECT_EQ(kVFXValueFloat, type) << c.what;
        EXPECT_EQ(3u, offset) << c.what;
        EXPECT_EQ(2u, buffer.GetLayout().size()) << c.what;
    }
}

TEST_F(VFXAttributeBufferTest, LayoutKeepsTheTypeInTheTopByteAndTwentyFourBitsOfOffset)
{
    VFXAttributeBuffer buffer;
    buffer.InitFromDesc(CPUDesc(1, 4, {Element("color", kVFXValueFloat4, 0x1000002, 9, 5)}));
    const VFXAttributeBuffer::Layout::const_iterator found = buffer.GetLayout().find(Name("color"));
    ASSERT_NE(buffer.GetLayout().end(), found);
    EXPECT_EQ((uint32_t(kVFXValueFloat4) << 24) | 2u, found->second) << "bucket and structure are not kept";
    static_assert(sizeof(VFXAttributeBuffer::Layout::bucket_type) == 12, "a bucket is hash word, name and value");
}

TEST_F(VFXAttributeBufferTest, AnOverflowingDescriptionGivesAnEmptyBufferAndIsReported)
{
    VFXAttributeBuffer buffer = Buffer(2, 2, {Element("a", kVFXValueFloat, 0)});
    LogCapture log;
    buffer.InitFromDesc(CPUDesc(0x10000, 0x10001, {Element("a", kVFXValueFloat, 0)}));
    EXPECT_EQ(1, log.Count("is too large")) << log.Console();
    EXPECT_EQ(0u, buffer.GetStride());
    EXPECT_EQ(0u, buffer.GetCapacity());
    EXPECT_TRUE(buffer.GetData().empty());
    EXPECT_TRUE(buffer.GetLayout().empty());
}

TEST_F(VFXAttributeBufferTest, ResetReleasesTheLayoutAndTheWords)
{
    VFXAttributeBuffer buffer = Buffer(3, 2, {Element("a", kVFXValueFloat, 0), Element("b", kVFXValueFloat, 1)});
    ASSERT_NE(0u, buffer.GetLayout().bucket_count());
    buffer.Reset();
    EXPECT_EQ(0u, buffer.GetStride());
    EXPECT_EQ(0u, buffer.GetCapacity());
    EXPECT_EQ(0u, buffer.GetData().capacity());
    EXPECT_EQ(1u, buffer.GetLayout().bucket_count()) << "back on the shared empty bucket";
}

TEST_F(VFXAttributeBufferTest, CopiesTakeStrideCapacityWordsAndLayoutAndACopyOntoItselfChangesNothing)
{
    VFXAttributeBuffer source;
    VFXCPUBufferDesc desc = CPUDesc(2, 3, {}, {1, 2, 3, 4, 5, 6});
    const char* const names[] = {"a", "b", "c", "d", "e"};
    for (uint32_t i = 0; i < 5; ++i)
        desc.layout.push_back(Element(names[i], kVFXValueFloat, i % 3));
    source.InitFromDesc(desc);
    VFXAttributeBuffer copy = Buffer(1, 1, {Element("z", kVFXValueFloat, 0)});
    copy = source;
    EXPECT_EQ(Words(source), Words(copy));
    EXPECT_EQ(3u, copy.GetStride());
    EXPECT_EQ(2u, copy.GetCapacity());
    EXPECT_EQ(5u, copy.GetLayout().size());
    int32_t type;
    uint32_t offset;
    EXPECT_FALSE(copy.FindAttribute(Name("z"), type, offset));
    ASSERT_TRUE(copy.FindAttribute(Name("e"), type, offset));
    EXPECT_EQ(1u, offset);
    // The smallest power of two not below (3 x 5 + 1) / 2.
    EXPECT_EQ(8u, copy.GetLayout().bucket_count());

    VFXAttributeBuffer& self = copy;
    copy = self;
    EXPECT_EQ(Words(source), Words(copy));
    EXPECT_EQ(5u, copy.GetLayout().size());
    EXPECT_EQ(8u, copy.GetLayout().bucket_count());
}

struct RangesCase
{
    const char* what;
    std::vector<VFXLayoutElementDesc> a;
    std::vector<VFXLayoutElementDesc> b;
    std::vector<uint32_t> ranges; // count, source, destination per range
};

VFXAttributeBuffer BufferOf(uint32_t stride, const std::vector<VFXLayoutElementDesc>& layout)
{
    VFXCPUBufferDesc desc = CPUDesc(1, stride, {});
    for (const VFXLayoutElementDesc& element : layout)
        desc.layout.push_back(element);
    VFXAttributeBuffer buffer;
    buffer.InitFromDesc(desc);
    return buffer;
}

TEST_F(VFXAttributeBufferTest, CopyRangesMergeWhatIsAdjacentInAInTheOrderOfB)
{
    const std::vector<RangesCase> cases = {
        {"adjacent in A and in B's order",
         {Element("x", kVFXValueFloat, 0), Element("y", kVFXValueFloat3, 1)},
         {Element("x", kVFXValueFloat, 0), Element("y", kVFXValueFloat3, 1)},
         {4, 0, 0}},
        {"a name A lacks between them in B",
         {Element("x", kVFXValueFloat, 0), Element("y", kVFXValueFloat, 1)},
         {Element("x", kVFXValueFloat, 0), Element("unknown", kVFXValueFloat4, 1), Element("y", kVFXValueFloat, 5)},
         {2, 0, 0}},
        {"another attribute of A between them in B",
         {Element("x", kVFXValueFloat, 0), Element("y", kVFXValueFloat, 1), Element("w", kVFXValueFloat, 5)},
         {Element("x", kVFXValueFloat, 0), Element("w", kVFXValueFloat, 1), Element("y", kVFXValueFloat, 2)},
         {1, 0, 0, 1, 5, 5, 1, 1, 1}},
        {"B's offsets order, A's offsets and sizes",
         {Element("x", kVFXValueFloat2, 4), Element("y", kVFXValueFloat2, 6)},
         {Element("y", kVFXValueFloat, 0), Element("x", kVFXValueFloat, 3)},
         {2, 6, 6, 2, 4, 4}},
        {"names of B that A lacks", {Element("x", kVFXValueFloat, 0)}, {Element("q", kVFXValueFloat, 0)}, {}},
        {"an attribute reaching past A's element is cut at it",
         {Element("x", kVFXValueFloat, 0), Element("v", kVFXValueFloat4, 6)},
         {Element("x", kVFXValueFloat, 0), Element("v", kVFXValueFloat4, 1)},
         {1, 0, 0, 2, 6, 6}},
        {"an attribute beyond A's element adds nothing",
         {Element("x", kVFXValueFloat, 9)},
         {Element("x", kVFXValueFloat, 0)},
         {}},
    };
    for (const RangesCase& c : cases)
    {
        const VFXAttributeBuffer a = BufferOf(8, c.a);
        const VFXAttributeBuffer b = BufferOf(8, c.b);
        dynamic_array<VFXAttributeBuffer::CopyStep> ranges(kMemTempAlloc);
        ranges.push_back({9, 9, 9});
        VFXAttributeBuffer::BuildCopyRanges(ranges, a, b);
        EXPECT_EQ(c.ranges, Steps(ranges)) << c.what;
    }
}

TEST_F(VFXAttributeBufferTest, CopyPlansGoFromSourceOffsetsToDestinationOffsetsMergedOnBothSides)
{
    const VFXAttributeBuffer source =
        BufferOf(8, {Element("spawnCount", kVFXValueFloat, 0), Element("position", kVFXValueFloat3, 1),
                     Element("color", kVFXValueFloat3, 4), Element("size", kVFXValueFloat, 7)});
    const VFXAttributeBuffer destination =
        BufferOf(10, {Element("spawnCount", kVFXValueFloat, 0), Element("position", kVFXValueFloat3, 1),
                      Element("velocity", kVFXValueFloat3, 4), Element("color", kVFXValueFloat3, 7)});
    dynamic_array<VFXAttributeBuffer::CopyStep> plan(kMemTempAlloc);
    VFXAttributeBuffer::BuildCopyPlan(plan, source, destination);
    // Count and position are contiguous on both sides; velocity is the source's to lack; colour moves.
    EXPECT_EQ((std::vector<uint32_t>{4, 0, 0, 3, 4, 7}), Steps(plan));

    // A destination attribute reaching past its element takes only what both elements hold.
    const VFXAttributeBuffer narrow = BufferOf(9, {Element("color", kVFXValueFloat3, 7)});
    VFXAttributeBuffer::BuildCopyPlan(plan, source, narrow);
    EXPECT_EQ((std::vector<uint32_t>{2, 4, 7}), Steps(plan));
}

TEST_F(VFXAttributeBufferTest, GatherListsFollowTheDescriptionAndElementThreeLandsAtItsPlace)
{
    VFXAttributeBuffer buffer;
    VFXCPUBufferDesc desc = CPUDesc(5, 4, {Element("position", kVFXValueFloat3, 0), Element("age", kVFXValueFloat, 3)});
    for (uint32_t i = 0; i < 20; ++i)
        desc.initialData.data.push_back(100 + i);
    buffer.InitFromDesc(desc);
    VFXGPUBufferDesc gpu;
    gpu.capacity = 16;
    gpu.layout.push_back(Element("age", kVFXValueFloat, 2, 1, 1));
    gpu.layout.push_back(Element("unknown", kVFXValueFloat, 0, 2, 1));
    gpu.layout.push_back(Element("position", kVFXValueFloat3, 0, 2, 3));
    VFXAttributeBuffer::GatherList list;
    VFXAttributeBuffer::BuildGpuCopyPlan(list, buffer, gpu);
    EXPECT_EQ(16u, list.capacity);
    ASSERT_EQ(2u, list.records.size()) << "names the buffer lacks add nothing";
    EXPECT_EQ(3u, list.records[0].sourceOffset);
    EXPECT_EQ(1u, list.records[0].count);
    EXPECT_EQ(0u, list.records[1].sourceOffset);
    EXPECT_EQ(3u, list.records[1].count);

    std::vector<uint32_t> staging(3 * 16 + 3 * 8, 0);
    VFXAttributeBuffer::ApplyGpuCopyPlan(list, buffer, staging.data(), staging.size(), 2, 3);
    // age: bucket 1 x 16 + 3 x 1 + 2; position: 2 x 16 + 3 x 3 + 0.
    std::vector<uint32_t> expected(staging.size(), 0);
    expected[16 + 3 + 2] = 100 + 2 * 4 + 3;
    expected[32 + 9 + 0] = 100 + 8;
    expected[32 + 9 + 1] = 100 + 9;
    expected[32 + 9 + 2] = 100 + 10;
    EXPECT_EQ(expected, staging);

    // Words past either side are left out: the last source element, the destination cut short.
    std::vector<uint32_t> shortStaging(32 + 3 * 4 + 2, 0);
    VFXAttributeBuffer::ApplyGpuCopyPlan(list, buffer, shortStaging.data(), shortStaging.size(), 4, 4);
    EXPECT_EQ(100u + 16, shortStaging[44]);
    EXPECT_EQ(100u + 17, shortStaging[45]);
    VFXAttributeBuffer::ApplyGpuCopyPlan(list, buffer, staging.data(), staging.size(), 5, 0);
    EXPECT_EQ(expected, staging) << "element 5 of five is outside the buffer";
}

TEST_F(VFXAttributeBufferTest, LayoutsOverBuffersWithoutWordsCopyNothing)
{
    // An attribute at offset 7 of stride 2 and capacity 0.
    VFXAttributeBuffer empty;
    empty.InitFromDesc(CPUDesc(0, 2, {Element("a", kVFXValueFloat, 7), Element("b", kVFXValueFloat, 0)}));
    ASSERT_TRUE(empty.GetData().empty());
    const VFXAttributeBuffer full = BufferOf(8, {Element("a", kVFXValueFloat, 7), Element("b", kVFXValueFloat, 0)});
    dynamic_array<VFXAttributeBuffer::CopyStep> steps(kMemTempAlloc);
    VFXAttributeBuffer::BuildCopyRanges(steps, empty, full);
    EXPECT_TRUE(steps.empty());
    VFXAttributeBuffer::BuildCopyPlan(steps, empty, full);
    EXPECT_TRUE(steps.empty());
    VFXAttributeBuffer::BuildCopyPlan(steps, full, empty);
    EXPECT_TRUE(steps.empty());
    VFXGPUBufferDesc gpu;
    gpu.capacity = 4;
    gpu.layout.push_back(Element("a", kVFXValueFloat, 0));
    VFXAttributeBuffer::GatherList list;
    VFXAttributeBuffer::BuildGpuCopyPlan(list, empty, gpu);
    EXPECT_TRUE(list.records.empty());
    // A gather list made for another buffer finds no words here either.
    VFXAttributeBuffer::BuildGpuCopyPlan(list, full, gpu);
    ASSERT_EQ(1u, list.records.size());
    std::vector<uint32_t> staging(4, 0);
    VFXAttributeBuffer::ApplyGpuCopyPlan(list, empty, staging.data(), staging.size(), 0, 0);
    EXPECT_EQ(std::vector<uint32_t>(4, 0), staging);
}

TEST_F(VFXAttributeBufferTest, AttributesOfAnInvalidTypeAreReportedAndCopyNothing)
{
    const VFXAttributeBuffer a = BufferOf(4, {Element("x", kVFXValueNone, 0), Element("y", kVFXValueFloat, 1)});
    LogCapture log;
    dynamic_array<VFXAttributeBuffer::CopyStep> steps(kMemTempAlloc);
    VFXAttributeBuffer::BuildCopyRanges(steps, a, a);
    EXPECT_EQ((std::vector<uint32_t>{1, 1, 1}), Steps(steps));
    EXPECT_EQ(1, log.Count("Invalid value type: 16")) << log.Console();
}
} // namespace
