// The manager's GPU utilities and the indirect-arguments buffer on a recording compute device: dispatch sizes, the
// CPU and kernel paths of dead lists and zero fills, the commands a sort records, copies, the shared index buffers,
// the growth of the indirect-arguments buffer and the fill after each layer, each job in its profiling scope.
#include "Modules/VFX/Tests/VFXManagerTestSupport.h"

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
namespace vfxutilitiestests
{
using namespace vfxtest;

TEST_F(VFXManagerTest, DispatchSizesSplitIntoRowsPast65535Groups)
{
    // Groups are the count divided by 64, rounded up: 65 gives 2. A count of 0 gives no groups in
    // one row. 4194241 elements need 65536 groups, past the 65535 limit of one dimension, and
    // become two rows of 32768.
    const struct
    {
        uint32_t count;
        int32_t x, y;
    } cases[] = {
        {0, 0, 1}, {1, 1, 1}, {64, 1, 1}, {65, 2, 1}, {100, 2, 1}, {64u * 65535u, 32767, 2}, {64u * 65535u + 1, 32768, 2},
        {4194241u + 1000u, 32775, 2},
    };
    for (const auto& c : cases)
    {
        const VFXDispatchSize size = VFXManager::ComputeDispatchSize(c.count, 64);
        EXPECT_EQ(c.x, size.x) << c.count;
        EXPECT_EQ(c.y, size.y) << c.count;
    }
}

// Up to 64 words from the CPU, then the kernel; the counter is set either way, on buffers that have one.
TEST_F(VFXManagerTest, DeadListsAndZeroFillsUseTheCPUUpTo64Words)
{
    VFXManager& manager = Manager();
    // The third argument sets the kind: 2 here makes a buffer with a counter, 1 a raw buffer
    // without one.
    ComputeBuffer deadList(1000, 4, 2, 0);
    ComputeBuffer words(1000, 4, 1, 0);
    m_Device.Clear();
    manager.InitializeDeadListBuffer(deadList, 4);
    ASSERT_EQ(1u, m_Device.UploadsTo(deadList).size());
    // The indices go in descending order with the counter at 4, so a consume, which takes the
    // entry just below the counter, hands out slot 0 first.
    EXPECT_EQ((std::vector<uint32_t>{3, 2, 1, 0}), m_Device.UploadsTo(deadList)[0].words);
    EXPECT_EQ("ptr, 4", m_Device.LastArguments(kGfxOpSetComputeBufferCounterValue));
    manager.InitializeDeadListBuffer(deadList, 64);
    EXPECT_EQ(64u, m_Device.UploadsTo(deadList)[1].words.size());
    EXPECT_EQ(63u, m_Device.UploadsTo(deadList)[1].words[0]);
    EXPECT_TRUE(m_Device.dispatches.empty());

    manager.InitializeDeadListBuffer(deadList, 1000);
    ASSERT_EQ(1u, DispatchesOf("CSVFXInitDeadListBuffer").size());
    const VFXComputeDevice::Dispatch dead = DispatchesOf("CSVFXInitDeadListBuffer")[0];
    // 1000 / 64 rounds up to 16 groups. The last group has just 40 elements left, so the kernel
    // also receives the exact size.
    EXPECT_EQ(16u, dead.x);
    EXPECT_EQ(1u, dead.y);
    EXPECT_EQ(1000u, dead.values.at("size"));
    EXPECT_EQ(16u, dead.values.at("dispatchWidth"));
    EXPECT_EQ(deadList.GetID(), dead.buffers.at("dstStructBuffer"));
    EXPECT_EQ((std::vector<std::string>{"VFX.InitializeDeadListBuffer"}), dead.scopes);
    EXPECT_EQ("ptr, 1000", m_Device.LastArguments(kGfxOpSetComputeBufferCounterValue));
    // The device is not cleared here, so the count is compared before and after the call. That
    // call still uploads its 4 indices to words, which is why the zero fill below finds its own
    // upload at [1].
    const size_t counters = m_Device.CountCalls(kGfxOpSetComputeBufferCounterValue);
    manager.InitializeDeadListBuffer(words, 4);
    EXPECT_EQ(counters, m_Device.CountCalls(kGfxOpSetComputeBufferCounterValue)) << "a raw buffer has no counter";

    manager.ZeroInitializeBuffer(words, 64);
    ASSERT_EQ(2u, m_Device.UploadsTo(words).size());
    EXPECT_EQ(std::vector<uint32_t>(64, 0u), m_Device.UploadsTo(words)[1].words);
    manager.ZeroInitializeBuffer(words, 65);
    // The count stays at 2: one word past the limit moves the whole fill to the kernel, where 65 /
    // 64 rounds up to 2 groups.
    EXPECT_EQ(2u, m_Device.UploadsTo(words).size());
    ASSERT_EQ(1u, DispatchesOf("CSVFXZeroInitBuffer").size());
    const VFXComputeDevice::Dispatch zero = DispatchesOf("CSVFXZeroInitBuffer")[0];
    EXPECT_EQ(2u, zero.x);
    EXPECT_EQ(65u, zero.values.at("size"));
    EXPECT_EQ(words.GetID(), zero.buffers.at("dstBuffer"));
    EXPECT_EQ((std::vector<std::string>{"VFX.ZeroInitializeBuffer"}), zero.scopes);
}

// A copy dispatches rows of 64-element groups with their width, so that rows cut short are covered, and tells the
// kernel the words each buffer holds; a copy of nothing reaches the dispatch's refusal.
TEST_F(VFXManagerTest, CopiesDispatchRowsOfGroupsWithTheirWidth)
{
    VFXManager& manager = Manager();
    ComputeBuffer a(16, 4, 1, 0), b(10, 8, 1, 0);
    // The destination and its offset come first, then the source and its offset, then the size in
    // words.
    manager.CopyBuffer(a, 3, b, 5, 100);
    manager.CopyBuffer(a, 0, b, 0, 4194241u + 1000u);
    ASSERT_EQ(2u, DispatchesOf("CSVFXCopyBuffer").size());
    const VFXComputeDevice::Dispatch small = DispatchesOf("CSVFXCopyBuffer")[0];
    EXPECT_EQ(2u, small.x);
    EXPECT_EQ(1u, small.y);
    EXPECT_EQ(3u, small.values.at("dstOffset"));
    EXPECT_EQ(5u, small.values.at("srcOffset"));
    EXPECT_EQ(100u, small.values.at("size"));
    EXPECT_EQ(a.GetID(), small.buffers.at("dstBuffer"));
    EXPECT_EQ(b.GetID(), small.buffers.at("srcBuffer"));
    // Buffer sizes are sent in 32-bit words, not elements: 16 * 4 / 4 = 16 for a and 10 * 8 / 4 =
    // 20 for b.
    EXPECT_EQ(16u, small.values.at("dstBufferWords"));
    EXPECT_EQ(20u, small.values.at("srcBufferWords"));
    EXPECT_EQ((std::vector<std::string>{"VFX.CopyBuffer"}), small.scopes);
    const VFXComputeDevice::Dispatch large = DispatchesOf("CSVFXCopyBuffer")[1];
    EXPECT_EQ(32775u, large.x);
    EXPECT_EQ(2u, large.y);
    EXPECT_EQ(32775u, large.values.at("dispatchWidth"));

    LogCapture log;
    // 0 words give 0 groups, which the dispatch refuses with the message below, so the number of
    // recorded copies stays at 2.
    manager.CopyBuffer(a, 0, b, 0, 0);
    EXPECT_EQ(1, log.Count("Thread group size must be above zero"));
    EXPECT_EQ(2u, DispatchesOf("CSVFXCopyBuffer").size());
}

// The commands of sorts of each size, their kernels, buffers, groups and sub-array sizes; without a dead count the
// placeholder that holds 0 is read.
TEST_F(VFXManagerTest, SortsRecordOnePassUpTo4096ElementsAndMergesAbove)
{
    VFXManager& manager = Manager();
    // Kernel indices are compared below, so they have to be resolved first.
    ASSERT_TRUE(manager.ResolveKernels());
    // Input and scratch hold 8-byte elements and the output 4-byte ones, so the passes before the
    // last alternate between the first two and the last one writes the output.
    ComputeBuffer input(16384, 8, 0, 0), scratch(16384, 8, 0, 0), output(16384, 4, 0, 0), dead(1, 4, 1, 0);
    // Made on the first request and kept: the second call returns the same buffer, and its single
    // zero was uploaded once.
    ComputeBuffer* placeholder = manager.GetSortScratchBuffer();
    ASSERT_NE(nullptr, placeholder);
    EXPECT_EQ(placeholder, manager.GetSortScratchBuffer());
    EXPECT_EQ(1u, placeholder->GetCount());
    ASSERT_EQ(1u, m_Device.UploadsTo(*placeholder).size());
    EXPECT_EQ(std::vector<uint32_t>{0u}, m_Device.UploadsTo(*placeholder)[0].words);

    struct Pass
    {
        VFXKernel kernel;
        ComputeBuffer* from;
        ComputeBuffer* to;
        // -1 marks a pass that sorts blocks and merges nothing; such a pass has no sub-array size
        // to check after execution.
        int32_t subArraySize;
        int32_t x, y;
    };
    // A count up to 4096 goes to the smallest sorting kernel that holds it, in one group. Above
    // that the pre-pass sorts blocks of 4096, one group per block, and merges double the run
    // length until it covers the count. 5000 takes 2 blocks, then one merge of 4096-runs on 5000 /
    // 64 = 79 groups, rounded up. 10000 takes 3 blocks, a merge to runs of 8192 and the final
    // merge, both on 157 groups. Its middle merge writes back into input, so the original contents
    // do not survive.
    const struct
    {
        uint32_t count;
        std::vector<Pass> passes;
    } cases[] = {
        {100, {{kVFXKernelBitonicSort128, &input, &output, -1, 1, 1}}},
        {128, {{kVFXKernelBitonicSort128, &input, &output, -1, 1, 1}}},
        {1000, {{kVFXKernelBitonicSort1024, &input, &output, -1, 1, 1}}},
        {4096, {{kVFXKernelBitonicSort4096, &input, &output, -1, 1, 1}}},
        {5000,
         {{kVFXKernelBitonicPrePass, &input, &scratch, -1, 2, 1},
          {kVFXKernelMergeFinalPass, &scratch, &output, 4096, 79, 1}}},
        {10000,
         {{kVFXKernelBitonicPrePass, &input, &scratch, -1, 3, 1},
          {kVFXKernelMergePass, &scratch, &input, 4096, 157, 1},
          {kVFXKernelMergeFinalPass, &input, &output, 8192, 157, 1}}},
    };
    for (const auto& c : cases)
    {
        VFXCommandList list(kMemVFX);
        manager.SortBuffer(list, 0x30005, &input, &scratch, &output, c.count, c.count == 10000 ? &dead : nullptr);
        ASSERT_EQ(c.passes.size(), list.GetCommandCount()) << c.count;
        for (size_t i = 0; i < c.passes.size(); ++i)
        {
            const Pass& pass = c.passes[i];
            // Passes take consecutive keys, 0x30005 to 0x30007 for 10000 elements, so ordering by
            // key keeps a pass after the one whose output it reads.
            EXPECT_EQ(0x30005u + i, list.GetKey(i)) << c.count;
            const VFXSortParameters& block = *static_cast<const VFXSortParameters*>(list.GetParameters(i));
            EXPECT_EQ(manager.GetKernelIndex(pass.kernel), block.kernel) << c.count << ", pass " << i;
            EXPECT_EQ(pass.from, block.inputSequence) << c.count << ", pass " << i;
            EXPECT_EQ(pass.to, block.sortedSequence) << c.count << ", pass " << i;
            EXPECT_EQ(c.count == 10000 ? &dead : placeholder, block.deadElementCount) << c.count;
            EXPECT_EQ(c.count, block.elementCount);
            EXPECT_EQ(pass.subArraySize, block.subArraySize) << c.count << ", pass " << i;
            EXPECT_EQ(pass.x, block.groupsX) << c.count << ", pass " << i;
            EXPECT_EQ(pass.y, block.groupsY) << c.count << ", pass " << i;
        }
        // Running the list dispatches each pass with its values.
        m_Device.Clear();
        list.Execute();
        ASSERT_EQ(c.passes.size(), m_Device.dispatches.size());
        const VFXComputeDevice::Dispatch& last = m_Device.dispatches.back();
        // The table is indexed by the distance from kVFXKernelBitonicSort128, so its rows must
        // follow the order of the kernel enumerators.
        EXPECT_EQ(SortKernels()[size_t(c.passes.back().kernel - kVFXKernelBitonicSort128)].name, last.kernel);
        EXPECT_EQ(c.count, last.values.at("elementCount"));
        EXPECT_EQ(uint32_t(c.passes.back().x), last.values.at("dispatchWidth"));
        EXPECT_EQ(output.GetID(), last.buffers.at("sortedSequence"));
        // The last pass reads the run of pairs before it and the dead count (or the placeholder's one word).
        EXPECT_EQ(uint32_t(c.passes.back().from->GetCount() * c.passes.back().from->GetStride() / 4),
                  last.values.at("inputSequenceWords"))
            << c.count;
        EXPECT_EQ(1u, last.values.at("deadElementCountWords")) << c.count;
        EXPECT_EQ((std::vector<std::string>{"VFX.SortBuffer"}), last.scopes);
        if (c.passes.back().subArraySize != -1)
        {
            EXPECT_EQ(uint32_t(c.passes.back().subArraySize), last.values.at("subArraySize"));
        }
    }
    // A sort of nothing records no command at all, whereas a copy of nothing goes as far as the
    // dispatch.
    VFXCommandList empty(kMemVFX);
    manager.SortBuffer(empty, 0, &input, &scratch, &output, 0, nullptr);
    EXPECT_EQ(0u, empty.GetCommandCount());
}

TEST_F(VFXManagerTest, TheSharedIndexBuffersAreMadeOnceWithTheirTriangles)
{
    VFXManager& manager = Manager();
    m_Device.Clear();
    GfxBuffer* quads = manager.GetQuadIndexBuffer();
    ASSERT_NE(nullptr, quads);
    EXPECT_EQ(quads, manager.GetQuadIndexBuffer());
    // Six indices per quad make 98304 / 6 = 16384 quads, whose four vertices each add up to 65536,
    // the full range of a 2-byte index.
    EXPECT_EQ(196608u, quads->GetSize()) << "98304 indices";
    EXPECT_EQ(2u, quads->GetStride());
    EXPECT_EQ(uint32_t(kGfxBufferTargetIndex), quads->GetTarget());
    GfxBuffer* boxes = manager.GetHexahedronIndexBuffer();
    ASSERT_NE(nullptr, boxes);
    EXPECT_EQ(boxes, manager.GetHexahedronIndexBuffer());
    // Twelve triangles per box: 294912 / 36 = 8192 boxes of 8 vertices, again 65536.
    EXPECT_EQ(589824u, boxes->GetSize()) << "294912 indices";
    EXPECT_EQ(2u, m_Device.CountCalls(kGfxOpCreateBuffer));
    EXPECT_EQ(2u, m_Device.CountCalls(kGfxOpInitializeBuffer));
}

// The buffer grows by its factor from the first entry past its capacity, keeping the CPU entries; the additional
// words follow through a GPU copy of all old words, which a buffer that had none skips.
TEST_F(VFXManagerTest, IndirectArgumentsGrowByTheirFactorAndKeepWhatTheyHold)
{
    VFXManager& manager = Manager();
    ASSERT_TRUE(manager.ResolveKernels());
    VFXIndirectArgsBuffer& arguments = manager.GetFrameBatch().GetIndirectArgs();
    m_Device.Clear();
    arguments.SetCapacity(32);
    // The counts below show what one entry takes: 64 / 32 = 2 additional words, 160 / 32 = 5
    // argument words and one 16-byte raw record. The fourth buffer receives the CPU entries when
    // Upload is called.
    EXPECT_EQ(4u, m_Device.CountCalls(kGfxOpCreateBuffer));
    EXPECT_TRUE(DispatchesOf("CSVFXCopyBuffer").empty()) << "no old additional buffer";
    arguments.SetCapacity(32);
    EXPECT_EQ(4u, m_Device.CountCalls(kGfxOpCreateBuffer)) << "made once";
    ASSERT_NE(nullptr, arguments.GetAdditionalBuffer());
    EXPECT_EQ(64u, arguments.GetAdditionalBuffer()->GetCount());
    EXPECT_EQ(160u, arguments.GetIndirectArgsBuffer()->GetCount());
    EXPECT_EQ(32u, arguments.GetRawBuffer()->GetCount());
    EXPECT_EQ(16u, arguments.GetRawBuffer()->GetStride());
    // The arguments start as zeros, and a draw with zero counts draws nothing until a fill has
    // written its entry.
    ASSERT_EQ(1u, m_Device.UploadsTo(*arguments.GetIndirectArgsBuffer()).size());
    EXPECT_EQ(std::vector<uint32_t>(160, 0u), m_Device.UploadsTo(*arguments.GetIndirectArgsBuffer())[0].words);

    // 65 allocations cross the capacity twice: entry 32 takes it from 32 to 64 and entry 64 from
    // 64 to 128.
    for (uint32_t i = 0; i < 65; ++i)
    {
        // Both values are read before Allocate, because growth changes the capacity and replaces
        // the additional buffer.
        const uint32_t capacity = arguments.GetCapacity();
        const uint32_t additional = arguments.GetAdditionalBuffer()->GetID();
        ASSERT_EQ(i, arguments.Allocate());
        const uint32_t record[4] = {i, i * 2, i * 3, i * 4};
        // The entry pointer is asked for after Allocate and not kept, as growth may move the CPU
        // entries.
        std::memcpy(arguments.GetEntry(i), record, sizeof(record));
        if (i == 32 || i == 64)
        {
            EXPECT_EQ(capacity * 2, arguments.GetCapacity()) << i;
            const std::vector<VFXComputeDevice::Dispatch> copies = DispatchesOf("CSVFXCopyBuffer");
            ASSERT_FALSE(copies.empty());
            // At two additional words per entry, the first growth copies 64 words and the second
            // 128.
            EXPECT_EQ(capacity * 2, copies.back().values.at("size")) << "every old additional word";
            EXPECT_EQ(additional, copies.back().buffers.at("srcBuffer"));
            EXPECT_EQ(arguments.GetAdditionalBuffer()->GetID(), copies.back().buffers.at("dstBuffer"));
        }
    }
    EXPECT_EQ(128u, arguments.GetCapacity());
    EXPECT_EQ(2u, DispatchesOf("CSVFXCopyBuffer").size());
    for (uint32_t i = 0; i < 65; ++i)
    {
        const uint32_t* record = static_cast<const uint32_t*>(arguments.GetEntry(i));
        ASSERT_EQ(i * 4, record[3]) << "entry " << i << " kept";
    }
    m_Device.Clear();
    arguments.Upload();
    ASSERT_EQ(1u, m_Device.UploadsTo(*arguments.GetEntryBuffer()).size());
    // The entries in use are sent, not the capacity: 65 * 4 = 260 words, where all 128 entries
    // would take 512.
    EXPECT_EQ(65u * 4u, m_Device.UploadsTo(*arguments.GetEntryBuffer())[0].words.size());
}

// The fill after each layer binds the batch's buffers and dispatches a thread per entry.
TEST_F(VFXManagerTest, TheFillBindsTheBatchBuffersAfterEachLayer)
{
    VFXManager& manager = Manager();
    ASSERT_TRUE(manager.ResolveKernels());
    VFXFrameBatch& batch = manager.GetFrameBatch();
    manager.CreateGPUResources();
    for (int i = 0; i < 70; ++i)
        batch.GetIndirectArgs().Allocate();
    // The empty command is there for its layer: with a system on layer 1 the list spans layers 0
    // and 1, and layer 0 is followed by a fill although it has no command.
    VFXSystemDesc system;
    system.layer = 1;
    PushCommand(batch.GetUpdateList(), MakeCommandKey(&system, 0), [](void*, const void*) {}, nullptr);
    m_Device.Clear();
    batch.ProcessUpdateList();
    const std::vector<VFXComputeDevice::Dispatch> fills = DispatchesOf("CSVFXIndirectArgs");
    ASSERT_EQ(2u, fills.size()) << "layers 0 and 1";
    for (const VFXComputeDevice::Dispatch& fill : fills)
    {
        // 70 entries at 64 threads a group need 2 groups. With offset 0 and maxNb 70, both fills
        // cover the whole batch rather than the entries of one layer.
        EXPECT_EQ(2u, fill.x);
        EXPECT_EQ(70u, fill.values.at("maxNb"));
        EXPECT_EQ(0u, fill.values.at("offset"));
        const VFXIndirectArgsBuffer& arguments = batch.GetIndirectArgs();
        EXPECT_EQ(arguments.GetEntryBuffer()->GetID(), fill.buffers.at("inputCpuBuffer"));
        EXPECT_EQ(arguments.GetRawBuffer()->GetID(), fill.buffers.at("inputGpuBuffer"));
        EXPECT_EQ(arguments.GetIndirectArgsBuffer()->GetID(), fill.buffers.at("outputIndirectArgs"));
        EXPECT_EQ(arguments.GetAdditionalBuffer()->GetID(), fill.buffers.at("outputAdditional"));
        EXPECT_EQ((std::vector<std::string>{"VFX.FillIndirectRenderArgs"}), fill.scopes);
    }
}
} // namespace vfxutilitiestests
} // namespace
