/*
 * Checks how instanced draws are split into batches and how per-instance values reach the
 * constant-buffer blocks. The fixture tests build a GpuProgramParameters layout, pass it to the
 * batcher's Init, then draw against a recording device and compare the logged batches, buffer
 * sizes or filled blocks. The later tests skip the batcher: they hand property records and a byte
 * or float block straight to the copiers, which read from render nodes, explicit arrays or one
 * single array. Support limits are process globals, so they have to be set before Init and put
 * back after the test. Blocks are usually prefilled with a marker value, so that a row left
 * unwritten can be told from a row written with zeros.
 */
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/GfxDevice/InstancingProps.h"

#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/GlobalJobQueueScope.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// Render-node records with no per-instance vectors.
RenderNodeInstanceSource NodeSource(const RenderNodeQueue& queue, const BatchInstanceData* records)
{
    // One record per instance, so the stride through the records is 1. The three zeros are the
    // slot positions of the light-probe, occlusion and lightmap values. Slot 0 is the node record
    // itself, so zero can stand for "no such slot".
    return RenderNodeInstanceSource{0, records, 1, 0, 0, 0, &queue};
}

// Keeps the support globals of each test to itself.
class InstancingBatcherTest : public testing::Test
{
protected:
    // The starting state declares instancing as supported but leaves buffer sizing off, with a
    // budget of 65536 bytes and no practical instance limit. A test that needs sizing has to
    // switch it on itself.
    void SetUp() override
    {
        m_Saved[0] = InstancingSupportFlags;
        m_Saved[1] = InstancingBufferBudget;
        m_Saved[2] = InstancingMaxInstances;
        SetSupport(kInstancingSupported, 65536, 0xFFFFFFFFu);
    }
    // The globals outlive the fixture object, so without this the limits of one test would leak
    // into whatever runs next in the process.
    void TearDown() override
    {
        InstancingSupportFlags = m_Saved[0];
        InstancingBufferBudget = m_Saved[1];
        InstancingMaxInstances = m_Saved[2];
    }
    // Call this before Init: a batcher that is already initialised has to be initialised again to
    // take up new limits, as DefaultBatchNeedsBufferSizing does.
    static void SetSupport(uint32_t flags, uint32_t budget, uint32_t maxInstances)
    {
        InstancingSupportFlags = flags;
        InstancingBufferBudget = budget;
        InstancingMaxInstances = maxInstances;
    }
    // One instancing buffer holding one struct array with vec4 members at the given offsets.
    static void AddInstancingArray(GpuProgramParameters& layout, int32_t elements, int32_t stride,
                                   const std::vector<std::pair<const char*, int32_t>>& members,
                                   const char* buffer = "ZorvaInstancingProps")
    {
        const int32_t cb = layout.AddConstantBuffer(buffer, 65536, 0);
        // The struct array starts at offset 0 of the buffer. Its element count and stride are what
        // the batcher derives its instance limit from, and either may be zero here to build a
        // layout that has to be refused.
        const int32_t array = layout.AddStructParam("zorva_Instances", cb, 0, stride, elements);
        // Member offsets count from the start of one struct element. Passing the array's index
        // ties the member to the struct; the tests use -1 there for a value that belongs to no
        // struct.
        for (const auto& member : members)
            layout.AddVectorParam(member.first, member.second, 0, kShaderParamFloat, 4, cb, array, nullptr);
    }
    // The layout goes in as the second of six program entries and the other five stay null, so
    // Init has to cope with absent programs. Tests call this repeatedly on one batcher, and each
    // call has to replace the earlier layout entirely.
    void Init(const GpuProgramParameters& vertex)
    {
        const GpuProgramParameters* programs[6] = {nullptr, &vertex};
        m_Batcher.Init(programs, 6);
    }

    InstancingBatcher m_Batcher;
    // Filled in the order flags, budget, instance limit; TearDown reads the entries back in the
    // same order.
    uint32_t m_Saved[3] = {};
};

// Each case builds the same two-member layout with other numbers, because the limit is the
// smallest of several bounds and a different one decides in each case.
TEST_F(InstancingBatcherTest, LayoutsLimitTheInstancesOfOneBatch)
{
    const uint32_t sizing = kInstancingSupported | kInstancingBufferSizing;
    struct Case
    {
        const char* what;
        uint32_t flags;
        uint32_t budget;
        uint32_t maxInstances;
        // With sizing on, a declared size of two lets the budget decide the limit. Another size,
        // such as 300, is taken literally even though the sizing flag is set.
        int32_t elements;
        int32_t stride;
        // The offset of the second member. It is taken off the budget before the division by the
        // stride, so it matters as soon as the budget sets the limit.
        int32_t lastOffset;
        uint32_t expected;
        bool warns;
    };
    // With a budget of 65536, a last offset of 48 and a stride of 64, (65536 - 48) / 64 is 65488 /
    // 64, which integer division cuts to 1023. The device limit of 500 is lower and wins in the
    // third case. A stride of zero must not reach the division, and an offset of 5000 in a budget
    // of 4096 must give 0 instead of wrapping round in unsigned arithmetic.
    const Case cases[] = {
        {"declared array without sizing", kInstancingSupported, 65536, 0xFFFFFFFFu, 500, 64, 48, 500, false},
        {"sized by the budget", sizing, 65536, 0xFFFFFFFFu, 2, 64, 48, (65536 - 48) / 64, false},
        {"sized by the device limit", sizing, 65536, 500, 2, 64, 48, 500, false},
        {"array not of two elements keeps its size", sizing, 65536, 0xFFFFFFFFu, 300, 64, 48, 300, false},
        {"a stride of zero", sizing, 65536, 0xFFFFFFFFu, 2, 0, 16, 0, true},
        {"a last value past the budget", sizing, 4096, 0xFFFFFFFFu, 2, 8192, 5000, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetSupport(c.flags, c.budget, c.maxInstances);
        GpuProgramParameters layout;
        AddInstancingArray(layout, c.elements, c.stride, {{"_Color", 0}, {"_Tint", c.lastOffset}});
        // The capture has to be open before Init, since it is Init that reports a buffer without
        // room.
        LogCapture log;
        Init(layout);
        EXPECT_EQ(c.expected, m_Batcher.GetMaxInstances());
        EXPECT_EQ(c.warns ? 1 : 0,
                  log.Count("Instancing: CB 'ZorvaInstancingProps' has no room for an instance. Not drawn."));
        // The properties stay listed even when the limit is 0, so an unusable layout still shows
        // its members. The assertion stops the test before the index below could run past the end.
        ASSERT_EQ(2u, m_Batcher.GetProperties().size());
        EXPECT_EQ(GetPropertyID("_Tint"), m_Batcher.GetProperties()[1].name);
    }
}

// Three buffers that are unusable in different ways go into one layout, which shows that skipping
// one does not stop the scan of the others.
TEST_F(InstancingBatcherTest, MalformedBuffersWarnAndAreSkipped)
{
    GpuProgramParameters layout;
    // Its vector is an array of four that hangs directly in the buffer, with -1 as the struct
    // index. Instancing data has to sit in a struct array, so the whole buffer is passed over.
    const int32_t loose = layout.AddConstantBuffer("ZorvaInstancingLoose", 64, 0);
    layout.AddVectorParam("_Loose", 0, 4, kShaderParamFloat, 4, loose, -1, nullptr);
    // An element count of 0 declares the struct as a single value and not as an array, so there is
    // nothing to index by instance.
    AddInstancingArray(layout, 0, 64, {{"_Empty", 0}}, "ZorvaInstancingEmpty");
    layout.AddConstantBuffer("ZorvaInstancingNothing", 64, 0);
    LogCapture log;
    Init(layout);
    EXPECT_EQ(1, log.Count("Instancing: CB 'ZorvaInstancingLoose' has non-struct arrays. Ignoring."));
    EXPECT_EQ(1, log.Count("Instancing: Ignore non-array property 'zorva_Instances' declared in CB "
                           "'ZorvaInstancingEmpty'."));
    EXPECT_TRUE(m_Batcher.GetProperties().empty());
    // With no instanced property left nothing bounds a batch, and the limit is the special "no
    // limit" value. That differs from 0, which means that the layout cannot be drawn.
    EXPECT_EQ(uint32_t(InstancingBatcher::kNoInstanceLimit), m_Batcher.GetMaxInstances());
}

// The prepared size grows from the instance count in two separate steps, first on instances and
// then on bytes, and the flags switch these steps.
TEST_F(InstancingBatcherTest, PreparedSizesFollowTheSizingFlags)
{
    const uint32_t sizing = kInstancingSupported | kInstancingBufferSizing;
    struct Case
    {
        const char* what;
        uint32_t flags;
        uint32_t count;
        uint32_t expected;
    };
    // A 48-byte struct whose last vector ends at 48.
    const Case cases[] = {
        {"rounded to 32 instances and 2048 bytes", sizing | kInstancingSizeRounding, 33, 4096},
        {"rounding capped at the limit", sizing | kInstancingSizeRounding, 1000, 49152},
        {"exact", sizing | kInstancingSizeExact, 33, 33 * 48},
        {"instances exact, bytes rounded", sizing, 33, 2048},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetSupport(c.flags, 65536, 0xFFFFFFFFu);
        GpuProgramParameters layout;
        AddInstancingArray(layout, 2, 48, {{"_A", 0}, {"_B", 16}, {"_C", 32}});
        Init(layout);
        // This holds because the array is declared with two elements and the sizing flag is set.
        // Without it the sizes checked below would not follow the instance count.
        ASSERT_TRUE(m_Batcher.UsesBufferSizing());
        RecordingGfxDevice device;
        // The count is cut to the batcher's limit first, as one prepared buffer holds at most that
        // many instances. Preparing has to come before the updates are applied, because it sets up
        // the blocks and sizes that the update sends.
        ASSERT_TRUE(m_Batcher.PrepareConstantBuffers(device, std::min(c.count, m_Batcher.GetMaxInstances())));
        EXPECT_EQ(c.expected, m_Batcher.GetPreparedSizes()[0]);
        m_Batcher.ApplyConstantBufferUpdates(device);
        EXPECT_EQ(1u, device.CountCalls(kGfxOpUpdateConstantBuffer));
    }
}

// Shared by RecordFill and RecordDraw through the user-data pointer, so one log shows both sides
// of a batch.
struct BatchLog
{
    // Pairs of first instance and instance count, in call order.
    std::vector<std::pair<uint32_t, uint32_t>> fills, draws;
};

// Writes nothing to the blocks. The tests that use it look at the ranges, so the contents of the
// buffers do not matter.
void RecordFill(const InstancingBatcher&, void* userData, uint32_t first, uint32_t count, void* const*)
{
    static_cast<BatchLog*>(userData)->fills.emplace_back(first, count);
}

void RecordDraw(void* userData, uint32_t first, uint32_t count)
{
    static_cast<BatchLog*>(userData)->draws.emplace_back(first, count);
}

// The fill and the draw of a batch must cover the same range, otherwise instances would be drawn
// with values that belong to others.
TEST_F(InstancingBatcherTest, BatchesSplitAtTheLimitAndRefuseLayoutsWithoutRoom)
{
    GpuProgramParameters layout;
    AddInstancingArray(layout, 500, 64, {{"_Color", 0}});
    Init(layout);
    RecordingGfxDevice device;
    BatchLog log;
    ASSERT_TRUE(m_Batcher.DrawBatches(device, 1000, &RecordFill, &RecordDraw, &log));
    // 1000 instances at a limit of 500 give two full batches. The second number is a count and not
    // an end, so the second batch reads (500, 500).
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{0, 500}, {500, 500}};
    EXPECT_EQ(expected, log.fills);
    EXPECT_EQ(expected, log.draws);
    // One buffer in the layout and two batches make two updates.
    EXPECT_EQ(2u, device.CountCalls(kGfxOpUpdateConstantBuffer));

    // A stride of zero in a declared array: reported, nothing filled or drawn, no endless loop.
    GpuProgramParameters flat;
    // The element count of 500 alone would allow a batch; it is the stride that brings the limit
    // to 0. A loop that advanced by that limit would never get to the end.
    AddInstancingArray(flat, 500, 0, {{"_Color", 0}}, "ZorvaInstancingFlat");
    LogCapture capture;
    Init(flat);
    BatchLog refused;
    EXPECT_FALSE(m_Batcher.DrawBatches(device, 10, &RecordFill, &RecordDraw, &refused));
    // The count covers both Init and the refused draw, so the draw must not repeat the warning.
    EXPECT_EQ(1, capture.Count("Instancing: CB 'ZorvaInstancingFlat' has no room for an instance. Not drawn."));
    EXPECT_TRUE(refused.draws.empty());
    EXPECT_TRUE(refused.fills.empty());
}

// A device that takes the updates as a threaded device does: it keeps the fill fence and the blocks and reads
// them later, when the test completes the fence.
class DeferringGfxDevice : public RecordingGfxDevice
{
public:
    // The jobs write into the blocks, so the fences have to be completed before a block is freed.
    // This may run after Filled has already waited for the same fences.
    ~DeferringGfxDevice() override
    {
        CompleteFences(m_Fences.data(), unsigned(m_Fences.size()));
        for (void* block : m_Blocks)
            ZORVA_FREE(kMemTempAlloc, block);
    }
    void ApplyConstantBufferUpdates(JobFence& fence, void** blocks, const int32_t*, const uint32_t*,
                                    int32_t count) override
    {
        // A copy of the fence is kept without waiting on it, so the drawing call returns while the
        // fills may still be queued.
        m_Fences.push_back(fence);
        for (int32_t i = 0; i < count; ++i)
        {
            m_Blocks.push_back(blocks[i]);
            // Clearing the caller's entry marks the block as taken over. From here on this device
            // owns it and frees it in its destructor.
            blocks[i] = nullptr;
        }
    }
    // Waits for every fill and answers the blocks in the order they came.
    const std::vector<void*>& Filled()
    {
        // The wait comes first because the pointers are known long before the values behind them
        // are written. It does not return while HeldWorkers still blocks the queue.
        CompleteFences(m_Fences.data(), unsigned(m_Fences.size()));
        return m_Blocks;
    }
    // Looks without waiting, so a test can ask while the workers are held. With no updates
    // received it answers false, which makes a true result also prove that updates arrived.
    bool AnyFillPending() const
    {
        return std::any_of(m_Fences.begin(), m_Fences.end(), [](const JobFence& f) { return !IsFenceDone(f); });
    }

private:
    std::vector<JobFence> m_Fences;
    std::vector<void*> m_Blocks;
};

// Holds every worker of the global queue until released, so that jobs scheduled meanwhile wait.
class HeldWorkers
{
public:
    // One job per worker is enough to occupy them all, as a held job does not return. The members
    // are initialised before this body runs, so a job that starts at once already finds the flag
    // set.
    HeldWorkers()
    {
        for (int i = 0; i < GetJobQueue()->GetWorkerCount(); ++i)
        {
            JobFence fence;
            ScheduleJob(fence, &Hold, this);
            m_Fences.push_back(fence);
        }
    }
    // Covers a test that leaves early through a failed assertion. Otherwise the jobs would go on
    // reading a flag in a destroyed object.
    ~HeldWorkers() { Release(); }
    // The flag has to drop before the wait, or the wait would be for jobs that never end. The
    // fence list is emptied afterwards, so the destructor can call this again after an explicit
    // release.
    void Release()
    {
        m_Held.store(false);
        CompleteFences(m_Fences.data(), unsigned(m_Fences.size()));
        m_Fences.clear();
    }

private:
    static void Hold(void* self)
    {
        while (static_cast<HeldWorkers*>(self)->m_Held.load())
            Thread::Sleep(0.0005);
    }
    // Atomic because the workers poll it while the test thread writes it.
    std::atomic<bool> m_Held{true};
    std::vector<JobFence> m_Fences;
};

// Accepts every run, for tests that look at the filled blocks and not at the render state.
bool DrawRunAlways(void*, const BatchInstanceData&)
{
    return true;
}
void DrawRunNowhere(void*, uint32_t) {}
void DrawBatchNowhere(void*, uint32_t, uint32_t) {}

// The fill jobs run after the drawing call has returned and the caller has dropped what it handed over: the
// render-node records live in the counted context, a script draw's sheets and index list in the job itself.
TEST_F(InstancingBatcherTest, FillJobsKeepWhatTheyReadUntilTheDeviceTakesTheUpdates)
{
    // Declared first so that it is destroyed last: the devices and held workers below still need
    // the queue when their destructors wait for fences.
    GlobalJobQueueScope jobs(2);
    // Fills are jobs only where a render thread takes the updates.
    struct ThreadedMode
    {
        // A default member initialiser runs before the constructor's body, so this reads the old
        // mode before the line below changes it.
        int32_t saved = GetGfxThreadingMode();
        ThreadedMode() { SetGfxThreadingMode(kGfxThreadingModeThreaded); }
        ~ThreadedMode() { SetGfxThreadingMode(saved); }
    } threaded;
    GpuProgramParameters layout;
    // The struct is 32 bytes, or 8 floats: the lightmap scale-offset at float 0 and the tint at
    // float 4.
    AddInstancingArray(layout, 128, 32, {{"zorva_LightmapSTArray", 0}, {"_Tint", 16}});
    Init(layout);
    ASSERT_EQ(128u, m_Batcher.GetMaxInstances());
    // At 128 instances a batch, 300 instances make batches of 128, 128 and 44, so the last one is
    // only partly filled.
    constexpr uint32_t kCount = 300;
    RenderNodeQueue queue(kMemTempAlloc);
    queue.AppendNodes(kCount);
    {
        // Node record, then the two scale-offsets of instance k: (k, 0.5, 0, 0) and zeros.
        InstancingJobContext* context = InstancingJobContext::Create();
        dynamic_array<BatchInstanceData>& records = context->GetRecords();
        // A lightmap row in the layout makes each instance take three records, the node and two
        // scale-offsets, so instance k starts at record 3k.
        records.resize_initialized(kCount * 3, BatchInstanceData{});
        for (uint32_t k = 0; k < kCount; ++k)
        {
            records[k * 3] = BatchInstanceData{k, 0, {}};
            const float scaleOffset[4] = {float(k), 0.5f, 0, 0};
            // A slot after the node record is read as four plain floats, so the vector is copied
            // over the record's bytes. The instance's number in the first float lets the check
            // below spot a mixed-up instance.
            std::memcpy(&records[k * 3 + 1], scaleOffset, sizeof(scaleOffset));
        }
        DeferringGfxDevice device;
        dynamic_array<JobFence> fences(kMemTempAlloc);
        // Not thread-temporary memory: the last reference may go on a worker.
        ShaderPropertySheet* material = ShaderPropertySheet::Create(kMemShader);
        const float tint[4] = {0.25f, 0, 0, 1};
        material->SetVector(GetPropertyID("_Tint"), tint);
        // Declared after the device on purpose. Locals are destroyed in reverse order, so the
        // workers are let go before the device's destructor waits for the fills they have to run.
        // The other order would hang whenever an assertion leaves this block early.
        HeldWorkers held;
        // The context has to be set before the draw, so that the jobs can hold on to the records,
        // and the fence list collects one fence for each fill job.
        m_Batcher.SetJobContext(context, &fences);
        // The count passed is the number of records, 900, and not the number of instances.
        ASSERT_TRUE(m_Batcher.RenderNodes(device, queue, records.data(), kCount * 3, material, &DrawRunAlways,
                                          &DrawRunNowhere, nullptr));
        // The batcher is detached before the references below are given up, so that it does not
        // keep pointing at a context the test no longer holds. From then on the queued jobs have
        // to keep the context and the material alive themselves.
        m_Batcher.SetJobContext(nullptr, nullptr);
        context->Release();
        material->Release();
        EXPECT_EQ(3u, fences.size()) << "one fill job per batch";
        // The workers are still held, so an update whose fence is already done would mean that the
        // device was handed unfinished blocks or that the fill ran in line.
        EXPECT_TRUE(device.AnyFillPending()) << "the device got the updates before their values";
        // Has to come before the call to Filled, which waits for jobs that cannot start until the
        // workers are free.
        held.Release();
        const std::vector<void*>& blocks = device.Filled();
        ASSERT_EQ(3u, blocks.size());
        for (uint32_t k = 0; k < kCount; ++k)
        {
            // For example, instance 130 lies in block 1 at position 2, which is float 16 of that
            // block.
            const float* instance = static_cast<const float*>(blocks[k / 128]) + (k % 128) * 8;
            ASSERT_EQ(float(k), instance[0]) << "instance " << k;
            ASSERT_EQ(0.5f, instance[1]);
            ASSERT_EQ(0.25f, instance[4]) << "the material's tint";
        }
    }
    // The queue is emptied after the inner block has closed, when the device's destructor has
    // waited for the jobs that read its nodes.
    queue.Clear(false);

    // A script's draw: the per-instance sheet, the material and the index list are the caller's to drop at once.
    GpuProgramParameters tinted;
    const int32_t cb = tinted.AddConstantBuffer("ZorvaInstancingTint", 65536, 0);
    // One element is 80 bytes, a 16-byte tint and a 64-byte matrix. Arrays of 64 elements turn the
    // 80 instances into batches of 64 and 16.
    const int32_t array = tinted.AddStructParam("zorva_Instances", cb, 0, 80, 64);
    tinted.AddVectorParam("_Tint", 0, 0, kShaderParamFloat, 4, cb, array, nullptr);
    tinted.AddMatrixParam("zorva_ObjectToWorldArray", 16, 0, kShaderParamFloat, 4, 4, cb, array, nullptr);
    Init(tinted);
    std::vector<float> tints(4 * 100);
    std::vector<Matrix4x4f> worlds(100);
    for (int i = 0; i < 100; ++i)
    {
        // Every element carries its own index in the tint and in the matrix's x translation, so
        // the values in a block tell which element they were read from.
        tints[size_t(i) * 4] = float(i);
        worlds[size_t(i)].SetIdentity();
        worlds[size_t(i)].Get(0, 3) = float(i);
    }
    // Not temporary memory, for the same reason as the material above: a job may drop the last
    // reference on a worker.
    ShaderPropertySheet* perInstance = ShaderPropertySheet::Create(kMemShader);
    perInstance->SetArrayProperty(GetPropertyID("_Tint"), kShaderPropVector, tints.data(), 100);
    perInstance->SetArrayProperty(GetPropertyID("zorva_ObjectToWorldArray"), kShaderPropMatrix, worlds.data(), 100);
    std::vector<int32_t> list(80);
    // The list runs backwards from 99 to 20, so an instance and the matrix it picks have different
    // numbers. Reading the matrices without the list would show at once.
    for (int32_t k = 0; k < 80; ++k)
        list[size_t(k)] = 99 - k;
    DeferringGfxDevice device;
    // Again declared after the device, so that the workers are free before the device waits.
    HeldWorkers held;
    {
        ExplicitInstanceSource source;
        source.Init(perInstance, nullptr, nullptr, nullptr, 0, int32_t(list.size()), list.data());
        ASSERT_TRUE(m_Batcher.DrawMeshInstanced(device, source, nullptr, -1, &DrawBatchNowhere, nullptr));
        // The source goes before any fill has run. The jobs must have taken a reference of their
        // own on the sheet and a copy of the index list.
        source.Release();
    }
    perInstance->Release();
    // Overwrites the caller's list while the jobs are still waiting. A job that read this memory
    // would find -1, an index outside the array, and the matrix check below would fail.
    std::fill(list.begin(), list.end(), -1);
    EXPECT_TRUE(device.AnyFillPending());
    held.Release();
    const std::vector<void*>& blocks = device.Filled();
    ASSERT_EQ(2u, blocks.size()) << "80 instances in batches of 64";
    for (uint32_t k = 0; k < 80; ++k)
    {
        // 80 bytes are 20 floats, so instance 70 starts at float 120 of block 1.
        const float* instance = static_cast<const float*>(blocks[k / 64]) + (k % 64) * 20;
        // The tint follows the instance's own number. The index list picks matrices and does not
        // reorder the other arrays.
        ASSERT_EQ(float(k), instance[0]) << "instance " << k;
        // Float 4 is where the matrix starts, and its element 12 is the x translation in
        // column-major order. Instance 70 picks matrix 29.
        ASSERT_EQ(float(99 - k), instance[4 + 12]) << "the listed matrix of instance " << k;
    }
}

// Keeps what each instanced draw's shared sheet carried: the base instance and the textures.
class SharedSheetDevice : public RecordingGfxDevice
{
public:
    // The values are copied out at the moment of the call, because the sheet belongs to the caller
    // and may change for the next draw. The base class is called first so that its recording stays
    // complete.
    void SetShaderPropertiesShared(const ShaderPropertySheet* properties) override
    {
        RecordingGfxDevice::SetShaderPropertiesShared(properties);
        const int32_t base = properties->FindPropertyIndex(GetPropertyID("zorva_BaseInstanceID"), kShaderPropFloat);
        // -1 stands for a sheet without the property, which keeps that case apart from a real base
        // of 0.
        lastBase = base >= 0 ? properties->GetFloat(base) : -1.0f;
        lastTextures = properties->GetTypeEnd(kShaderPropTexture) - properties->GetTypeBegin(kShaderPropTexture);
    }
    float lastBase = -1.0f;
    int32_t lastTextures = 0;
};

struct RunLog
{
    // LogRunDraw reads the base instance from here, so this must be the same device that is passed
    // to RenderNodes.
    SharedSheetDevice* device;
    // Counts the state callbacks, which may be fewer than the draws.
    int32_t states = 0;
    // (base instance seen, instance count) of each draw.
    std::vector<std::pair<float, uint32_t>> draws;
};

bool CountRunState(void* userData, const BatchInstanceData&)
{
    ++static_cast<RunLog*>(userData)->states;
    return true;
}

// Relies on the shared sheet being set on the device before the draw callback runs; the value read
// here is then the one that belongs to this draw.
void LogRunDraw(void* userData, uint32_t instanceCount)
{
    RunLog& log = *static_cast<RunLog*>(userData);
    log.draws.emplace_back(log.device->lastBase, instanceCount);
}

// 1000 nodes in batches of 500, the geometry changing at node 200: the first batch draws runs at offsets 0 and 200,
// the second passes its offset through "zorva_BaseInstanceID" (200.5); the run that goes on into the second batch
// keeps its state.
TEST_F(InstancingBatcherTest, RunsSplitAtStateChangesAndBatchesAndPassTheirOffsets)
{
    GpuProgramParameters layout;
    AddInstancingArray(layout, 500, 64, {{"_Color", 0}});
    Init(layout);
    ASSERT_EQ(500u, m_Batcher.GetMaxInstances());
    constexpr uint32_t kCount = 1000;
    RenderNodeQueue queue(kMemTempAlloc);
    queue.AppendNodes(kCount);
    // The layout has no light-probe, occlusion or lightmap rows, so one record per instance is
    // enough.
    std::vector<BatchInstanceData> records(kCount);
    for (uint32_t k = 0; k < kCount; ++k)
    {
        // Geometry is the one thing that differs between the nodes, so the single state change
        // falls at node 200.
        queue.GetNode(k).geometryID = k < 200 ? 1 : 2;
        records[k] = BatchInstanceData{k, 0, {}};
    }
    SharedSheetDevice device;
    RunLog log = {&device, 0, {}};
    ASSERT_TRUE(
        m_Batcher.RenderNodes(device, queue, records.data(), kCount, nullptr, &CountRunState, &LogRunDraw, &log));
    // Batch one covers nodes 0 to 499 and splits into runs of 200 and 300, and batch two is one
    // run of 500. The base counts from the start of the batch, so the last run begins at 0 again.
    // It is passed with a half added, and cutting 200.5 to an integer gives 200.
    const std::vector<std::pair<float, uint32_t>> expected = {{0.5f, 200}, {200.5f, 300}, {0.5f, 500}};
    EXPECT_EQ(expected, log.draws);
    // One state at node 0 and one at node 200. The batch border at node 500 changes the buffer
    // contents but not the state, so it adds a draw and no state call.
    EXPECT_EQ(2, log.states);
    EXPECT_EQ(2u, device.CountCalls(kGfxOpUpdateConstantBuffer));
    queue.Clear(false);
}

// A script's instanced draw hands the device what every instance shares: base instance 0, the textures of the
// per-instance sheet.
TEST_F(InstancingBatcherTest, DrawMeshInstancedPassesTheSheetsTexturesOn)
{
    GpuProgramParameters layout;
    const int32_t cb = layout.AddConstantBuffer("ZorvaInstancingWorld", 65536, 0);
    const int32_t array = layout.AddStructParam("zorva_Instances", cb, 0, 64, 64);
    layout.AddMatrixParam("zorva_ObjectToWorldArray", 0, 0, kShaderParamFloat, 4, 4, cb, array, nullptr);
    Init(layout);
    std::vector<Matrix4x4f> worlds(3);
    for (Matrix4x4f& world : worlds)
        world.SetIdentity();
    ShaderPropertySheet* perInstance = ShaderPropertySheet::Create(kMemTempAlloc);
    perInstance->SetArrayProperty(GetPropertyID("zorva_ObjectToWorldArray"), kShaderPropMatrix, worlds.data(), 3);
    perInstance->SetTextureWithID(GetPropertyID("_MainTex"), 7, 2, 0);
    SharedSheetDevice device;
    BatchLog log;
    ExplicitInstanceSource source;
    // A count of -1 without an index list leaves the number of instances to the arrays of the
    // sheet, which hold three matrices here.
    source.Init(perInstance, nullptr, nullptr, nullptr, 0, -1, nullptr);
    ASSERT_TRUE(m_Batcher.DrawMeshInstanced(device, source, nullptr, -1, &RecordDraw, &log));
    source.Release();
    perInstance->Release();
    // The device starts with -1, so 0 proves that the property was present in the sheet. This path
    // passes an exact 0, without the half that RenderNodes adds.
    EXPECT_EQ(0.0f, device.lastBase);
    EXPECT_EQ(1, device.lastTextures);
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{0, 3}}), log.draws);
}

TEST_F(InstancingBatcherTest, DefaultBatchNeedsBufferSizing)
{
    GpuProgramParameters layout;
    AddInstancingArray(layout, 2, 16, {{"_Color", 0}});
    RecordingGfxDevice device;
    Init(layout);
    // An array of two elements is not enough by itself: without the sizing flag the default batch
    // is refused, and no update reaches the device.
    EXPECT_FALSE(m_Batcher.DrawDefaultBatch(device));
    EXPECT_EQ(0u, device.CountCalls(kGfxOpUpdateConstantBuffer));
    SetSupport(kInstancingSupported | kInstancingBufferSizing | kInstancingSizeRounding, 4096, 0xFFFFFFFFu);
    // The new flags and budget take effect here, because the limit is worked out in Init.
    Init(layout);
    // The single member sits at offset 0, so the whole budget counts: 4096 / 16 = 256.
    ASSERT_EQ(256u, m_Batcher.GetMaxInstances());
    EXPECT_TRUE(m_Batcher.DrawDefaultBatch(device));
    EXPECT_EQ(1u, device.CountCalls(kGfxOpUpdateConstantBuffer));
    EXPECT_EQ(4096u, m_Batcher.GetPreparedSizes()[0]);
}

TEST_F(InstancingBatcherTest, KeywordModes)
{
    const struct
    {
        int32_t mode;
        bool instancing, procedural;
    } cases[] = {{1, true, false}, {2, false, true}, {0, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        ShaderKeywordSet set;
        // Both instancing keywords start enabled, so the cases show that the unwanted one is
        // switched off and not merely left alone. The fog keyword stands for the others, which
        // must survive.
        set.Enable(kKeywordInstancingOn);
        set.Enable(kKeywordProceduralInstancingOn);
        set.Enable(kKeywordFogLinear);
        SetInstancingKeywords(set, c.mode);
        EXPECT_EQ(c.instancing, set.IsEnabled(kKeywordInstancingOn));
        EXPECT_EQ(c.procedural, set.IsEnabled(kKeywordProceduralInstancingOn));
        EXPECT_TRUE(set.IsEnabled(kKeywordFogLinear));
    }
}

// A sheet is compatible when what it holds can be carried per instance, or is not read by the
// program at all. A single value that the program reads in the ordinary way would apply to the
// whole batch and rules the sheet out.
TEST_F(InstancingBatcherTest, SheetCompatibility)
{
    GpuProgramParameters layout;
    AddInstancingArray(layout, 100, 16, {{"_Color", 0}});
    // Declared outside any buffer and struct, with -1 for both, which makes it an ordinary
    // parameter of the program.
    layout.AddVectorParam("_Ordinary", 0, 0, kShaderParamFloat, 4, -1, -1, nullptr);
    Init(layout);
    // Eight floats because the array case reads two vectors from it; the vector cases use the
    // first four.
    const float vector[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const struct
    {
        const char* what;
        // Plain function pointers, so the lambdas cannot capture, and the values come in as an
        // argument.
        void (*fill)(ShaderPropertySheet& sheet, const float* vector);
        bool compatible;
    } cases[] = {
        {"empty", [](ShaderPropertySheet&, const float*) {}, true},
        {"instanced vector as a vector",
         [](ShaderPropertySheet& s, const float* v) { s.SetVector(GetPropertyID("_Color"), v); }, true},
        {"unknown float", [](ShaderPropertySheet& s, const float*) { s.SetFloat(GetPropertyID("_Unread"), 1); }, true},
        {"instanced vector as a float",
         [](ShaderPropertySheet& s, const float*) { s.SetFloat(GetPropertyID("_Color"), 1); }, false},
        {"ordinary value", [](ShaderPropertySheet& s, const float* v) { s.SetVector(GetPropertyID("_Ordinary"), v); },
         false},
        {"array", [](ShaderPropertySheet& s, const float* v) { s.SetArrayProperty(GetPropertyID("_Color"), 1, v, 2); },
         false},
        {"texture",
         [](ShaderPropertySheet& s, const float*) { s.SetTextureWithID(GetPropertyID("_MainTex"), TextureID(), 2, 0); },
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh sheet for each case, as values left from an earlier one would change the answer.
        ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
        c.fill(*sheet, vector);
        EXPECT_EQ(c.compatible, m_Batcher.IsSheetCompatible(*sheet));
        sheet->Release();
    }
}

// The number of records an instance takes depends on which built-in groups the layout uses: one
// for the node, seven for light probes, one for occlusion and two for lightmaps.
TEST_F(InstancingBatcherTest, ItemsPerInstanceFollowTheBuiltins)
{
    const struct
    {
        std::vector<const char*> members;
        // The last three are the slot where each group starts, with 0 for a group that is not
        // used. In the last case the harmonics take slots 1 to 7, the occlusion 8 and the
        // lightmaps 9 and 10, which makes 11 records. A single member of a group reserves all of
        // its slots.
        uint32_t items, sh, probes, lightmaps;
    } cases[] = {
        {{"_Color"}, 1, 0, 0, 0},
        {{"zorva_SHArArray", "zorva_SHCArray"}, 8, 1, 0, 0},
        {{"zorva_ProbesOcclusionArray"}, 2, 0, 1, 0},
        {{"zorva_SHAgArray", "zorva_ProbesOcclusionArray", "zorva_DynamicLightmapSTArray"}, 11, 1, 8, 9},
    };
    for (const auto& c : cases)
    {
        GpuProgramParameters layout;
        std::vector<std::pair<const char*, int32_t>> members;
        for (size_t i = 0; i < c.members.size(); ++i)
            members.emplace_back(c.members[i], int32_t(i * 16));
        AddInstancingArray(layout, 100, int32_t(c.members.size() * 16), members);
        Init(layout);
        uint32_t items = 0, sh = 0, probes = 0, lightmaps = 0;
        // The division drops a remainder: 110 records at 8 an instance give 13 whole instances,
        // and 6 records are left over.
        EXPECT_EQ(110 / c.items, m_Batcher.GetInstanceCount(110, items, sh, probes, lightmaps));
        EXPECT_EQ(c.items, items);
        EXPECT_EQ(c.sh, sh);
        EXPECT_EQ(c.probes, probes);
        EXPECT_EQ(c.lightmaps, lightmaps);
    }
}

// AddInstancedProperty answers the position at which the record was inserted, or -1 when it
// refuses the member.
TEST(InstancingProps, RecordsKeepOrderAndRefuseRepeatsAndUnsupportedTypes)
{
    dynamic_array<InstancedProperty> properties(kMemTempAlloc);
    const StructMember fade = {GetPropertyID("zorva_LODFadeArray"), 0, kShaderParamFloat, 1, 2, 0};
    const StructMember color = {GetPropertyID("_Color"), 0, kShaderParamFloat, 1, 4, 0};
    const StructMember flag = {GetPropertyID("_Flag"), 0, kShaderParamBool, 1, 1, 0};
    const StructMember matrix = {
        GetPropertyID("zorva_ObjectToWorldArray"), 0, kShaderParamFloat, 4, 4, kValueParamMatrix};
    // The calls come out of order on purpose. The colour at offset 64 goes in first, then the fade
    // at offset 0 takes position 0 and pushes it back, and the matrix at offset 16 later lands
    // between the two.
    EXPECT_EQ(0, AddInstancedProperty(properties, color, 0, 64, 80));
    EXPECT_EQ(0, AddInstancedProperty(properties, fade, 0, 0, 80));
    // The same name in the same buffer is refused, so a member is not copied twice.
    EXPECT_EQ(-1, AddInstancedProperty(properties, color, 0, 64, 80));
    EXPECT_EQ(-1, AddInstancedProperty(properties, flag, 0, 32, 80));
    const StructMember unknown = {GetPropertyID("_Unknown"), 0, 4, 1, 1, 0};
    EXPECT_EQ(-1, AddInstancedProperty(properties, unknown, 0, 36, 80));
    EXPECT_EQ(1, AddInstancedProperty(properties, matrix, 0, 16, 80));
    ASSERT_EQ(3u, properties.size());
    // A built-in member is stored under its plain name, without the array ending it was declared
    // with.
    EXPECT_EQ(GetPropertyID("zorva_LODFade"), properties[0].name);
    EXPECT_EQ(kInstancedLODFade, properties[0].builtin);
    // One byte holds both parts, the shape in the upper four bits and the kind of number in the
    // lower four.
    EXPECT_EQ(kInstancedVector << 4 | kInstancedFloat, properties[0].type);
    EXPECT_EQ(kInstancedObjectToWorld, properties[1].builtin);
    EXPECT_EQ(kInstancedMatrix, properties[1].Shape());
    EXPECT_EQ(16, properties[1].componentCount);
    EXPECT_EQ(kNotBuiltinInstanced, properties[2].builtin);
    // Offset 64 plus four floats of 4 bytes ends at 80, exactly the stride of the struct.
    EXPECT_EQ(80u, properties[2].End());
    // No stride: packed, the member's own size.
    EXPECT_EQ(3, AddInstancedProperty(properties, color, 1, 0, 0));
    EXPECT_EQ(16, properties[3].stride);
}

// One property record for a test of the copier.
InstancedProperty Record(const char* name, uint8_t kind, uint8_t shape, uint8_t components, uint16_t offset,
                         uint16_t stride)
{
    InstancedProperty p;
    p.name = GetPropertyID(name);
    p.constantBuffer = 0;
    // The lookup needs the declared name, so it has to happen before the name is replaced below.
    p.builtin = FindBuiltinInstanced(GetPropertyID(name));
    // Gives hand-made records the same naming as AddInstancedProperty, so "zorva_LODFadeArray"
    // becomes "zorva_LODFade".
    if (p.builtin != kNotBuiltinInstanced)
        p.name = GetPropertyID(GetBuiltinInstancedPropertyName(p.builtin));
    p.type = uint8_t(shape << 4 | kind);
    p.componentCount = components;
    p.offset = offset;
    p.stride = stride;
    return p;
}

// The explicit-arrays copier with the sheet as its per-instance arrays and no material.
void CopyInstancedPropertiesFromSheet(const dynamic_array<InstancedProperty>& properties, ShaderPropertySheet& sheet,
                                      uint32_t first, uint32_t count, void* const* blocks)
{
    // Neither an index list nor an instance count is given, and the range comes from the caller.
    // The source can be released right after the copy because the copier runs on this thread.
    ExplicitInstanceSource source;
    source.Init(&sheet, nullptr, nullptr, nullptr, 0, -1, nullptr);
    CopyInstancedPropertiesFromArrays(properties, blocks, first, count, nullptr, source);
    source.Release();
}

TEST(InstancingProps, CopierWritesRangesConvertsAndFillsPastTheArray)
{
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    std::vector<float> colors(4 * 48);
    // Component c of element e holds 4e + c, so a value read from a block shows where it came
    // from.
    for (size_t i = 0; i < colors.size(); ++i)
        colors[i] = float(i);
    sheet->SetArrayProperty(GetPropertyID("_Color"), kShaderPropVector, colors.data(), 48);
    // The first four values test the conversion to integers: the sign when a fraction is cut off,
    // and numbers beyond 32 bits. Ten elements are enough for the second range and too few for the
    // first.
    const float counts[10] = {2.9f, -2.9f, 3e10f, -3e10f, 5, 6, 7, 8, 9, 10};
    sheet->SetArrayProperty(GetPropertyID("_Count"), kShaderPropFloat, counts, 10);
    sheet->SetArrayProperty(GetPropertyID("_Half"), kShaderPropFloat, counts, 10);

    dynamic_array<InstancedProperty> properties(kMemTempAlloc);
    const uint16_t stride = 48;
    properties.push_back(Record("_Color", kInstancedFloat, kInstancedVector, 4, 0, stride));
    properties.push_back(Record("_Count", kInstancedInt, kInstancedScalar, 1, 16, stride));
    properties.push_back(Record("_Half", kInstancedHalf, kInstancedScalar, 1, 20, stride));
    properties.push_back(Record("zorva_ProbesOcclusionArray", kInstancedFloat, kInstancedVector, 4, 32, stride));

    // Instances 32 to 47: the colours are in the array, the counts are not, the probes have no array at all.
    std::vector<uint8_t> block(16 * stride, 0xCD);
    // One block pointer per constant buffer, indexed by the constantBuffer field of the records.
    void* blocks[1] = {block.data()};
    CopyInstancedPropertiesFromSheet(properties, *sheet, 32, 16, blocks);
    for (uint32_t k = 0; k < 16; ++k)
    {
        float color[4], probes[4];
        int32_t count;
        uint16_t half;
        std::memcpy(color, &block[k * stride], 16);
        std::memcpy(&count, &block[k * stride + 16], 4);
        std::memcpy(&half, &block[k * stride + 20], 2);
        std::memcpy(probes, &block[k * stride + 32], 16);
        // Rows are counted from the start of the range: instance 32 is row 0 of the block, and its
        // third component is 32 * 4 + 2 = 130.
        EXPECT_EQ(float((32 + k) * 4 + 2), color[2]);
        EXPECT_EQ(0, count);
        EXPECT_EQ(0, half);
        // The default of the probe occlusion is one and not zero, so a missing array does not
        // darken the instance.
        EXPECT_EQ(1.0f, probes[3]);
    }

    // From the start: integers truncate towards zero and saturate, halves convert.
    CopyInstancedPropertiesFromSheet(properties, *sheet, 0, 4, blocks);
    int32_t first[4];
    for (int k = 0; k < 4; ++k)
        std::memcpy(&first[k], &block[size_t(k) * stride + 16], 4);
    // Cutting towards zero turns -2.9 into -2, where rounding down would give -3. The value 3e10
    // does not fit in 32 bits and has to stop at the largest integer, since a plain C++ cast would
    // be undefined there.
    EXPECT_EQ(2, first[0]);
    EXPECT_EQ(-2, first[1]);
    EXPECT_EQ(INT32_MAX, first[2]);
    EXPECT_EQ(INT32_MIN, first[3]);
    uint16_t half;
    std::memcpy(&half, &block[20], 2);
    EXPECT_EQ(FloatToHalf(2.9f), half);
    sheet->Release();
}

// The two copiers treat a value of the wrong kind differently: the explicit arrays quietly use the
// default, while the single-array source reports it.
TEST(InstancingProps, UnsupportedAndMismatchedPropertiesWarn)
{
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    sheet->SetFloat(GetPropertyID("_AsFloat"), 1.0f);
    dynamic_array<InstancedProperty> properties(kMemTempAlloc);
    // Five and six components match no supported vector. The matching offsets leave a valid entry
    // between them, which still has to be written.
    properties.push_back(Record("_Five", kInstancedFloat, kInstancedVector, 5, 0, 64));
    properties.push_back(Record("_AsFloat", kInstancedFloat, kInstancedVector, 4, 32, 64));
    properties.push_back(Record("_Wide", kInstancedInt, kInstancedVector, 6, 48, 64));
    std::vector<uint8_t> block(64, 0xCD);
    void* blocks[1] = {block.data()};
    LogCapture log;
    CopyInstancedPropertiesFromSheet(properties, *sheet, 0, 1, blocks);
    EXPECT_EQ(1, log.Count("Instancing: Ignore property '_Five' because the data type is not supported. Values are "
                           "undefined."));
    EXPECT_EQ(1, log.Count("Instancing: Ignore property '_Wide' because the data type is not supported. Values are "
                           "undefined."));
    // The explicit arrays take a value of another kind as absent: the vector falls back to zeros.
    EXPECT_EQ(0, log.Count("Instancing: Property '_AsFloat' type mismatched. Values are undefined."));
    // The block was filled with 0xCD, so a zero here is a written fallback and not a row that was
    // skipped.
    EXPECT_EQ(0.0f, reinterpret_cast<const float*>(&block[32])[0]);

    // One supplied array of floats for a vector entry.
    const float values[2] = {1.0f, 2.0f};
    // The supplied array has the name of a vector entry but holds floats. The name matches and the
    // kind does not, which is what the warning is about.
    const SingleArrayInstanceSource single = {0, values, kShaderPropFloat, 2, GetPropertyID("_AsFloat")};
    CopyInstancedPropertiesFromSingleArray(properties, blocks, 0, 1, nullptr, single);
    EXPECT_EQ(1, log.Count("Instancing: Property '_AsFloat' type mismatched. Values are undefined."));
    sheet->Release();
}

// The single-array source writes only the entries of its name: the array as far as it goes from the range's first
// instance, then the material's value or zeros. Integer entries are never written.
TEST(InstancingProps, ASingleArrayWritesItsOwnNameFromTheRangesFirstInstance)
{
    dynamic_array<InstancedProperty> properties(kMemTempAlloc);
    const uint16_t stride = 32;
    properties.push_back(Record("_Height", kInstancedFloat, kInstancedScalar, 1, 0, stride));
    // Shares its name with the float entry above. It shows that an integer entry is passed over
    // even when the name fits.
    properties.push_back(Record("_Height", kInstancedInt, kInstancedScalar, 1, 4, stride));
    properties.push_back(Record("_Other", kInstancedFloat, kInstancedVector, 4, 16, stride));
    properties[1].name = GetPropertyID("_Height");
    std::vector<float> heights(12);
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = float(i) + 0.5f;
    ShaderPropertySheet* material = ShaderPropertySheet::Create(kMemTempAlloc);
    const struct
    {
        const char* what;
        ShaderPropertySheet* material;
        float past;
    } cases[] = {{"the material's value past the array", material, 9.0f}, {"zeros past the array", nullptr, 0.0f}};
    // Setting the value after the table is built works because the table holds a pointer to the
    // material and not a copy.
    material->SetFloat(GetPropertyID("_Height"), 9.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> block(8 * stride, 0xCD);
        void* blocks[1] = {block.data()};
        const SingleArrayInstanceSource source = {0, heights.data(), kShaderPropFloat, 12, GetPropertyID("_Height")};
        LogCapture log;
        // Instances 8 to 15: elements 8 to 11, then the fallback.
        CopyInstancedPropertiesFromSingleArray(properties, blocks, 8, 8, c.material, source);
        // Skipped entries must not warn either, neither the integer one nor the one with another
        // name.
        EXPECT_EQ(0u, log.Entries().size());
        for (uint32_t k = 0; k < 8; ++k)
        {
            float height;
            std::memcpy(&height, &block[k * stride], 4);
            // Rows 0 to 3 get 8.5 to 11.5 from elements 8 to 11. Rows 4 to 7 would need elements
            // 12 to 15, which a 12-element array does not have, so they get the fallback.
            EXPECT_EQ(k < 4 ? float(8 + k) + 0.5f : c.past, height) << k;
            EXPECT_EQ(0xCD, block[k * stride + 4]) << "integer entries are left alone";
            EXPECT_EQ(0xCD, block[k * stride + 16]) << "entries of other names are left alone";
        }
    }
    material->Release();
}

TEST(InstancingProps, MatrixWritersGiveZerosOutsideTheArrayAndForSingularMatrices)
{
    Matrix4x4f matrices[2];
    matrices[0].SetIdentity();
    // With a translation of 5 in x and a scale of 2 in y, the inverse has -5 and 0.5. All of these
    // are exact in floating point, so plain equality works.
    matrices[0].Get(0, 3) = 5.0f;
    matrices[0].Get(1, 1) = 2.0f;
    matrices[1].SetIdentity();
    // A zero on the diagonal makes the determinant zero, so this matrix has no inverse. The matrix
    // itself is still copied, and the zeros go into the inverse half alone.
    matrices[1].Get(0, 0) = 0.0f;
    const struct
    {
        const char* what;
        int32_t element;
        float translation, scaleY, inverseTranslation, inverseScaleY;
    } cases[] = {
        {"an element", 0, 5.0f, 2.0f, -5.0f, 0.5f},
        {"a singular element has a zero inverse", 1, 0.0f, 1.0f, 0.0f, 0.0f},
        {"past the array", 2, 0.0f, 0.0f, 0.0f, 0.0f},
        {"before the array", -1, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        float pair[32];
        // A marker that is not zero, so the expected zeros have to come from the writer.
        std::memset(pair, 0xCD, sizeof(pair));
        // The result is 32 floats, the matrix in the first 16 and its inverse in the rest. In
        // column-major order 12 is the x translation and 5 the y scale. The element number may lie
        // on either side of the array and must not cause a read there.
        WriteInstanceMatrixPair(c.element, pair, matrices, 2);
        EXPECT_EQ(c.translation, pair[12]);
        EXPECT_EQ(c.scaleY, pair[5]);
        EXPECT_EQ(c.inverseTranslation, pair[16 + 12]);
        EXPECT_EQ(c.inverseScaleY, pair[16 + 5]);
    }
}

TEST(InstancingProps, WorldToObjectRowsAreTheInversesOfTheSheetsMatrices)
{
    Matrix4x4f worlds[3];
    for (int i = 0; i < 3; ++i)
    {
        worlds[i].SetIdentity();
        worlds[i].Get(1, 3) = float(i + 1);
    }
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    sheet->SetArrayProperty(GetPropertyID("zorva_ObjectToWorldArray"), kShaderPropMatrix, worlds, 3);
    dynamic_array<InstancedProperty> properties(kMemTempAlloc);
    // The world matrix takes bytes 0 to 63 and its inverse bytes 64 to 127, which is 32 floats an
    // instance. The sheet supplies world matrices alone, so the second row has to be computed.
    properties.push_back(Record("zorva_ObjectToWorldArray", kInstancedFloat, kInstancedMatrix, 16, 0, 128));
    properties.push_back(Record("zorva_WorldToObjectArray", kInstancedFloat, kInstancedMatrix, 16, 64, 128));
    std::vector<float> block(4 * 32, 7.0f);
    void* blocks[1] = {block.data()};
    // Asks for four instances although the sheet has three matrices.
    CopyInstancedPropertiesFromSheet(properties, *sheet, 0, 4, blocks);
    for (int k = 0; k < 3; ++k)
    {
        // Float 13 is the y translation, and the inverse of a pure translation has the same number
        // with the opposite sign.
        EXPECT_EQ(float(k + 1), block[size_t(k) * 32 + 13]);
        EXPECT_EQ(-float(k + 1), block[size_t(k) * 32 + 16 + 13]);
    }
    // The fourth instance has no matrix: it is not written, and nothing is read past the array.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(7.0f, block[3 * 32 + size_t(i)]);
    sheet->Release();
}

// Sprite runs: each node's renderer colour and flips go to the sprite rows, in float or half; a run whose first
// node is not a sprite's warns once for the call and leaves both rows as they were.
TEST(InstancingProps, SpriteRowsComeFromEachSpriteNodeAndOnlyFromSpriteNodes)
{
    struct SpriteCase
    {
        ColorRGBAf color;
        // A flip of 1 becomes -1 in the row and a flip of 0 becomes 1, so the row can be used as a
        // factor.
        uint8_t flipX, flipY;
        float flip[2];
    };
    // Components 0 and 1 read the same in either colour space; alpha is never converted.
    const SpriteCase cases[] = {
        {ColorRGBAf(1, 0, 1, 0.2f), 1, 0, {-1, 1}},
        {ColorRGBAf(0, 1, 0, 1), 0, 1, {1, -1}},
        {ColorRGBAf(1, 1, 1, 0.6f), 0, 0, {1, 1}},
    };
    const uint32_t count = 3;
    RenderNodeQueue queue(kMemTempAlloc);
    queue.AppendNodes(count);
    // The nodes point into this vector, so it must keep its size and stay alive while the copier
    // runs.
    std::vector<SpriteNodeData> data(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        data[i] = SpriteNodeData{nullptr, nullptr, nullptr, cases[i].color, cases[i].flipX, cases[i].flipY, 0, nullptr};
        queue.GetNode(i).perTypeData = &data[i];
        // The draw function is what marks a node as a sprite; perTypeData is read as sprite data
        // on the strength of it.
        queue.GetNode(i).draw = &DrawSpriteNode;
        // A recognisable number, since the warning further down has to name the object it is
        // about.
        queue.GetNode(i).instanceID = 40 + int32_t(i);
    }
    std::vector<BatchInstanceData> records(count);
    for (uint32_t i = 0; i < count; ++i)
        records[i] = BatchInstanceData{i, 0, {}};

    const uint16_t stride = 48;
    for (const uint8_t kind : {uint8_t(kInstancedFloat), uint8_t(kInstancedHalf)})
    {
        SCOPED_TRACE(int(kind));
        const uint32_t size = kind == kInstancedHalf ? 2 : 4;
        dynamic_array<InstancedProperty> properties(kMemTempAlloc);
        properties.push_back(Record("zorva_SpriteRendererColorArray", kind, kInstancedVector, 4, 0, stride));
        // The flip row sits at byte 24 for both kinds. For halves the colour ends at byte 8, and
        // the gap must not disturb either row.
        properties.push_back(Record("zorva_SpriteFlipArray", kind, kInstancedVector, 2, 24, stride));
        std::vector<uint8_t> block(count * stride, 0xCD);
        void* blocks[1] = {block.data()};
        // From the second instance on: instance k of the range is node k + 1.
        CopyInstancedPropertiesFromRenderNodes(properties, blocks, 1, 2, nullptr, NodeSource(queue, records.data()));
        for (uint32_t k = 0; k < 2; ++k)
        {
            const SpriteCase& c = cases[k + 1];
            float values[6];
            for (uint32_t v = 0; v < 6; ++v)
            {
                // Values 0 to 3 are the colour, 4 and 5 the flip. In halves, value 5 lies at byte
                // 24 + 1 * 2 = 26 of its row.
                const uint8_t* at = &block[k * stride + (v < 4 ? v * size : 24 + (v - 4) * size)];
                if (kind == kInstancedHalf)
                {
                    uint16_t half;
                    std::memcpy(&half, at, 2);
                    values[v] = HalfToFloat(half);
                }
                else
                    std::memcpy(&values[v], at, 4);
            }
            EXPECT_EQ(c.color.r, values[0]);
            EXPECT_EQ(c.color.g, values[1]);
            EXPECT_EQ(c.color.b, values[2]);
            // Alpha values such as 0.6 have no exact half, so they are compared with a tolerance;
            // the zeros and ones of the other components are exact.
            EXPECT_NEAR(c.color.a, values[3], 0.002f);
            EXPECT_EQ(c.flip[0], values[4]);
            EXPECT_EQ(c.flip[1], values[5]);
        }
        // Nothing is written past the range.
        EXPECT_EQ(0xCD, block[2 * stride]);
    }
    // The first case's flip (1, 0) gives (-1, 1).
    dynamic_array<InstancedProperty> flipOnly(kMemTempAlloc);
    flipOnly.push_back(Record("zorva_SpriteFlipArray", kInstancedFloat, kInstancedVector, 2, 0, 8));
    float flip[2] = {};
    void* flipBlocks[1] = {flip};
    CopyInstancedPropertiesFromRenderNodes(flipOnly, flipBlocks, 0, 1, nullptr, NodeSource(queue, records.data()));
    EXPECT_EQ(-1.0f, flip[0]);
    EXPECT_EQ(1.0f, flip[1]);

    // A mesh renderer's node first: one warning naming it, both rows untouched, even for the sprite after it.
    queue.GetNode(0).draw = nullptr;
    dynamic_array<InstancedProperty> properties(kMemTempAlloc);
    properties.push_back(Record("zorva_SpriteRendererColorArray", kInstancedFloat, kInstancedVector, 4, 0, stride));
    properties.push_back(Record("zorva_SpriteFlipArray", kInstancedFloat, kInstancedVector, 2, 16, stride));
    std::vector<uint8_t> block(count * stride, 0xCD);
    void* blocks[1] = {block.data()};
    LogCapture log;
    CopyInstancedPropertiesFromRenderNodes(properties, blocks, 0, count, nullptr, NodeSource(queue, records.data()));
    const std::vector<LogCapture::Entry> entries = log.Entries();
    // One entry for two sprite records and three nodes, so the warning is given once per call and
    // not per row or per node.
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("Instancing: Use SpriteColor or SpriteFlip for renderers that are not sprite renderers. Values are "
              "undefined.",
              entries[0].message);
    EXPECT_EQ(40, entries[0].instanceID);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0xCD; }));

    // An integer sprite row is not one the nodes supply.
    dynamic_array<InstancedProperty> integers(kMemTempAlloc);
    integers.push_back(Record("zorva_SpriteFlipArray", kInstancedInt, kInstancedVector, 2, 0, 8));
    // Drops the sprite warning, so that what is counted below comes from the next call.
    log.Clear();
    // Makes the first node a sprite again, which leaves the integer kind of the row as the reason
    // for the warning below.
    queue.GetNode(0).draw = &DrawSpriteNode;
    CopyInstancedPropertiesFromRenderNodes(integers, blocks, 0, 1, nullptr, NodeSource(queue, records.data()));
    EXPECT_EQ(1, log.Count("Instancing: Unhandled property 'zorva_SpriteFlipArray'. Values are undefined."));
    for (uint32_t i = 0; i < count; ++i)
        queue.GetNode(i).perTypeData = nullptr;
    queue.Clear(false);
}

// Each node gives its own rendering layer and LOD fade (absolute value and its sixteenth, at most 15/16), and its
// own custom values: the value offset is looked up once per run of nodes whose sheets share a layout hash, so a
// sheet that claims its neighbour's layout is read at the neighbour's offset.
TEST(InstancingProps, NodesGiveTheirLayerFadeAndOwnValuesWithOneLookupPerLayout)
{
    const uint32_t count = 4;
    RenderNodeQueue queue(kMemTempAlloc);
    queue.AppendNodes(count);
    ShaderPropertySheet* sheets[3];
    for (ShaderPropertySheet*& sheet : sheets)
        sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    // A sheet lays out its values in the order they are set, so _A comes before _B in the first
    // two sheets.
    sheets[0]->SetFloat(GetPropertyID("_A"), 1.0f);
    sheets[0]->SetFloat(GetPropertyID("_B"), 2.0f);
    sheets[1]->SetFloat(GetPropertyID("_A"), 10.0f);
    sheets[1]->SetFloat(GetPropertyID("_B"), 20.0f);
    // Same names, the other order: _A sits where the others keep _B.
    sheets[2]->SetFloat(GetPropertyID("_B"), 200.0f);
    sheets[2]->SetFloat(GetPropertyID("_A"), 100.0f);
    // The second component is the absolute fade in whole sixteenths, rounded down. 0.3 * 16 = 4.8
    // gives 4/16 = 0.25, and 1.0 would give 16/16 and is held at 15/16 = 0.9375.
    const float fades[count] = {-0.3f, 1.0f, 0.5f, 0.0f};
    for (uint32_t i = 0; i < count; ++i)
    {
        RenderNode& node = queue.GetNode(i);
        node.lodFade = fades[i];
        // The top bit is shifted out after the first node, so the masks are 0x80000001, 2, 4 and
        // 8. The first one needs all 32 bits.
        node.rendererData.renderingLayerMask = 0x80000001u << i;
        node.customProperties = i < 3 ? sheets[i] : nullptr;
        node.customPropertyHash = i < 3 ? 2u : 0u;
        // The first three nodes claim one layout hash although the third sheet is laid out
        // differently. That is how the test makes the single lookup visible in the result.
        node.customPropertyLayoutHash = i < 3 ? 77u : 0u;
    }
    std::vector<BatchInstanceData> records(count);
    for (uint32_t i = 0; i < count; ++i)
        records[i] = BatchInstanceData{i, 0, {}};
    ShaderPropertySheet* material = ShaderPropertySheet::Create(kMemTempAlloc);
    material->SetFloat(GetPropertyID("_A"), -5.0f);

    dynamic_array<InstancedProperty> properties(kMemTempAlloc);
    const uint16_t stride = 16;
    properties.push_back(Record("zorva_RenderingLayerArray", kInstancedFloat, kInstancedScalar, 1, 0, stride));
    properties.push_back(Record("zorva_LODFadeArray", kInstancedFloat, kInstancedVector, 2, 4, stride));
    properties.push_back(Record("_A", kInstancedFloat, kInstancedScalar, 1, 12, stride));
    std::vector<uint8_t> block(count * stride, 0xCD);
    void* blocks[1] = {block.data()};
    CopyInstancedPropertiesFromRenderNodes(properties, blocks, 0, count, material, NodeSource(queue, records.data()));
    const float expectedFade[count][2] = {{0.3f, 0.25f}, {1.0f, 0.9375f}, {0.5f, 0.5f}, {0.0f, 0.0f}};
    // The third node's _A is read at the first's offset: its _B. The fourth has no sheet: the material's value.
    const float expectedA[count] = {1.0f, 10.0f, 200.0f, -5.0f};
    for (uint32_t k = 0; k < count; ++k)
    {
        SCOPED_TRACE(k);
        uint32_t layer;
        float values[3];
        // The mask is stored as its bit pattern although the record says float. Converting
        // 0x80000001 to a float would lose the lowest bit, as a float keeps 24 significant bits.
        std::memcpy(&layer, &block[k * stride], 4);
        // Reads the two fade components and _A together, since they lie next to each other at
        // bytes 4, 8 and 12.
        std::memcpy(values, &block[k * stride + 4], sizeof(values));
        EXPECT_EQ(0x80000001u << k, layer);
        EXPECT_FLOAT_EQ(expectedFade[k][0], values[0]);
        EXPECT_EQ(expectedFade[k][1], values[1]);
        EXPECT_EQ(expectedA[k], values[2]);
    }
    for (uint32_t i = 0; i < count; ++i)
        queue.GetNode(i).customProperties = nullptr;
    queue.Clear(false);
    for (ShaderPropertySheet* sheet : sheets)
        sheet->Release();
    material->Release();
}

// The light-probe, occlusion and lightmap rows come from each instance's own slots (one node record, seven
// harmonics, one occlusion, two scale-offsets), member by member or as merged groups alike, so instances
// whose draws uploaded different values share one batch.
TEST(InstancingProps, ProbeOcclusionAndLightmapRowsComeFromEachInstancesSlots)
{
    const uint32_t count = 3, per = 11;
    RenderNodeQueue queue(kMemTempAlloc);
    queue.AppendNodes(count);
    std::vector<BatchInstanceData> slots(count * per);
    for (uint32_t k = 0; k < count; ++k)
    {
        slots[k * per] = BatchInstanceData{k, 0, {}};
        for (uint32_t s = 1; s < per; ++s)
        {
            // Slot s of instance k holds (100k + s, 100k + s + 0.25, ...).
            const float v[4] = {100.0f * k + s, 100.0f * k + s + 0.25f, 100.0f * k + s + 0.5f, 1.0f};
            std::memcpy(&slots[k * per + s], v, sizeof(v));
        }
    }
    // Eleven slots an instance, with the harmonics from slot 1, the occlusion at 8 and the
    // scale-offsets from 9. This matches what GetInstanceCount reports for a layout that uses all
    // three groups.
    const RenderNodeInstanceSource source = {0, slots.data(), per, 1, 8, 9, &queue};
    const uint8_t f = kInstancedFloat, v = kInstancedVector;
    // Ten rows take 160 bytes, so the stride of 176 leaves 16 unused bytes after each instance.
    // Merged groups have to step by the stride and not by the size of the rows.
    const uint16_t stride = 11 * 16;
    dynamic_array<InstancedProperty> properties(kMemTempAlloc);
    const char* const rows[] = {"zorva_SHArArray",       "zorva_SHAgArray",
                                "zorva_SHAbArray",       "zorva_SHBrArray",
                                "zorva_SHBgArray",       "zorva_SHBbArray",
                                "zorva_SHCArray",        "zorva_ProbesOcclusionArray",
                                "zorva_LightmapSTArray", "zorva_DynamicLightmapSTArray"};
    for (uint16_t r = 0; r < 10; ++r)
        properties.push_back(Record(rows[r], f, v, 4, uint16_t(16 * r), stride));
    // The result is a bit mask with one bit for each group that lies packed in the struct. The
    // occlusion row is a single vector and has nothing to be merged with.
    const uint32_t groups = FindContiguousBuiltinGroups(properties);
    EXPECT_EQ(1u << kInstancedSHFirst | 1u << 7 | 1u << kInstancedLightmapST, groups);
    // A mask of 0 forces each row to be written by itself, and the second pass writes the groups
    // as blocks. Both have to give the values checked below.
    for (const uint32_t mask : {0u, groups})
    {
        SCOPED_TRACE(mask);
        std::vector<float> block(2 * stride / 4, -7.0f);
        void* blocks[1] = {block.data()};
        // Instances 1 and 2 of the source as the range's 0 and 1.
        CopyInstancedPropertiesFromRenderNodes(properties, blocks, 1, 2, nullptr, source, mask);
        for (uint32_t k = 0; k < 2; ++k)
            for (uint32_t r = 0; r < 10; ++r)
            {
                const float* value = &block[(k * stride + 16 * r) / 4];
                // Row r comes from slot r + 1. For the second instance of the range and row 7 that
                // is 200 + 8 = 208.
                EXPECT_EQ(100.0f * (k + 1) + (r + 1), value[0]) << "instance " << k << " row " << r;
                EXPECT_EQ(100.0f * (k + 1) + (r + 1) + 0.5f, value[2]);
            }
    }
    // A source without slots for the rows writes zeros, never the node record.
    std::vector<float> block(stride / 4, -7.0f);
    void* blocks[1] = {block.data()};
    // All slot positions of this source are 0, which is also where the node record lies. Taking 0
    // as a real slot would copy the bytes of that record into the rows.
    CopyInstancedPropertiesFromRenderNodes(properties, blocks, 0, 1, nullptr, NodeSource(queue, slots.data()), groups);
    EXPECT_TRUE(std::all_of(block.begin(), block.begin() + 40, [](float x) { return x == 0.0f; }));
    queue.Clear(false);
}

// The explicit-arrays source: per-instance arrays as far as they go, then the material's value or the default;
// light-probe rows from the record when given; matrices picked by the index list, zeros for an index outside
// the array and for instances past the list.
TEST(InstancingProps, ExplicitArraysFallBackToTheMaterialAndPickMatricesByTheIndexList)
{
    const float tints[10][4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}, {4, 0, 0, 1},
                                {5, 0, 0, 1}, {6, 0, 0, 1}, {7, 0, 0, 1}, {8, 0, 0, 1}, {9, 0, 0, 1}};
    Matrix4x4f worlds[3];
    for (int i = 0; i < 3; ++i)
    {
        worlds[i].SetIdentity();
        // The x translations are 10, 20 and 30, so a result names the matrix it came from.
        worlds[i].Get(0, 3) = float(10 * (i + 1));
    }
    ShaderPropertySheet* perInstance = ShaderPropertySheet::Create(kMemTempAlloc);
    perInstance->SetArrayProperty(GetPropertyID("_Tint"), kShaderPropVector, tints, 10);
    perInstance->SetArrayProperty(GetPropertyID("zorva_ObjectToWorldArray"), kShaderPropMatrix, worlds, 3);
    ShaderPropertySheet* material = ShaderPropertySheet::Create(kMemTempAlloc);
    const float materialTint[4] = {0.5f, 0.25f, 0, 1};
    material->SetVector(GetPropertyID("_Tint"), materialTint);

    const uint16_t stride = 128;
    dynamic_array<InstancedProperty> properties(kMemTempAlloc);
    properties.push_back(Record("_Tint", kInstancedFloat, kInstancedVector, 4, 0, stride));
    properties.push_back(Record("zorva_ProbesOcclusionArray", kInstancedFloat, kInstancedVector, 4, 16, stride));
    properties.push_back(Record("zorva_SHArArray", kInstancedFloat, kInstancedVector, 4, 32, stride));
    properties.push_back(Record("zorva_SHBrArray", kInstancedFloat, kInstancedVector, 4, 48, stride));
    properties.push_back(Record("zorva_ObjectToWorldArray", kInstancedFloat, kInstancedMatrix, 16, 64, stride));
    // One set of first-order coefficients that applies to every instance of the draw, not one per
    // instance.
    const Vector4f firstOrder[3] = {Vector4f(1, 2, 3, 4), Vector4f(5, 6, 7, 8), Vector4f(9, 10, 11, 12)};
    // Picks matrix 2, then matrix 0, then an element that does not exist.
    const int32_t list[3] = {2, 0, 99};

    struct Case
    {
        const char* name;
        const ShaderPropertySheet* material;
        const int32_t* indices;
        // The tint of instances 10 to 15 and the x offset of instances 0 and 1.
        float fallbackTint;
        float offsets[2];
    };
    const Case cases[] = {
        {"material, no list", material, nullptr, 0.5f, {10, 20}},
        {"no material, list", nullptr, list, 0.0f, {30, 10}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExplicitInstanceSource source;
        // The count of 3 is the length of the index list, while the copy below asks for 16
        // instances and so runs past the list as well as past both arrays.
        source.Init(perInstance, firstOrder, nullptr, nullptr, 0, 3, c.indices);
        EXPECT_EQ(ExplicitInstanceSource::kGivenFirstOrder, source.given);
        // Without second-order values their group is written member by member.
        EXPECT_EQ(0x1004u | 1u << 7, source.mergeSuppression);
        std::vector<float> block(16 * stride / 4, 7.0f);
        void* blocks[1] = {block.data()};
        CopyInstancedPropertiesFromArrays(properties, blocks, 0, 16, c.material, source);
        source.Release();
        for (uint32_t k = 0; k < 16; ++k)
        {
            SCOPED_TRACE(k);
            const float* instance = &block[k * stride / 4];
            // The sheet has ten tints. Instance 9 still gets 9, and instance 10 is the first to
            // get the material's 0.5, or 0 without a material.
            EXPECT_EQ(k < 10 ? float(k) : c.fallbackTint, instance[0]);
            EXPECT_EQ(1.0f, instance[4 + 3]) << "the probe occlusion's default";
            EXPECT_EQ(1.0f, instance[8]) << "the given first-order coefficient";
            EXPECT_EQ(0.0f, instance[12]) << "no second-order value anywhere";
            // The matrix starts at byte 64, which is float 16, and its x translation is 12 floats
            // further on.
            const float offset = instance[16 + 12];
            if (k < 2)
            {
                // Without a list, instances 0 and 1 take matrices 0 and 1, so 10 and 20. With the
                // list they take matrices 2 and 0, so 30 and 10.
                EXPECT_EQ(c.offsets[k], offset);
            }
            else if (c.indices != nullptr)
            {
                // An index outside the array, and instances past the list: zeros.
                EXPECT_TRUE(std::all_of(instance + 16, instance + 32, [](float v) { return v == 0.0f; }));
            }
            else if (k >= 3)
            {
                // Past the array without a list: not written.
                EXPECT_TRUE(std::all_of(instance + 16, instance + 32, [](float v) { return v == 7.0f; }));
            }
        }
    }
    // The source's reference on the sheet lives from Init to Release; Assign takes one of its own.
    const int before = perInstance->GetRefCount();
    ExplicitInstanceSource a, b;
    a.Init(perInstance, nullptr, nullptr, nullptr, 2, -1, nullptr);
    // Assign works on a source that has been set up, so the target is given its default state
    // first.
    b.InitDefault();
    b.Assign(a);
    // Assigning a source to itself must leave the count as it was, or the sheet would be freed too
    // early or never.
    b.Assign(b);
    // One reference for each of the two sources, on top of those held before.
    EXPECT_EQ(before + 2, perInstance->GetRefCount());
    EXPECT_EQ(2, b.occlusionChannel);
    a.Release();
    b.Release();
    EXPECT_EQ(before, perInstance->GetRefCount());
    material->Release();
    perInstance->Release();
}

// Built-in groups packed member after member are found and written as one block per instance: the same values as
// member by member, and a 32-half matrix pair, which no source supplies, is reported once instead of written.
TEST(InstancingProps, ContiguousBuiltinGroupsAreFoundAndWrittenAsOneBlock)
{
    struct GroupCase
    {
        const char* name;
        std::vector<InstancedProperty> records;
        uint32_t groups;
    };
    const uint8_t f = kInstancedFloat, v = kInstancedVector, m = kInstancedMatrix;
    // A group counts as found when its members have the same kind, follow one another without a
    // gap and are all there. In the packed pair the inverse starts at byte 64, right where the
    // matrix ends; in the next case it starts at 80. The flip takes 8 bytes, so the sprite colour
    // has to start at byte 8.
    const GroupCase cases[] = {
        {"matrix pair packed",
         {Record("zorva_ObjectToWorldArray", f, m, 16, 0, 128), Record("zorva_WorldToObjectArray", f, m, 16, 64, 128)},
         1u << kInstancedObjectToWorld},
        {"matrix pair with a gap",
         {Record("zorva_ObjectToWorldArray", f, m, 16, 0, 144), Record("zorva_WorldToObjectArray", f, m, 16, 80, 144)},
         0},
        {"first-order coefficients and the sprite pair",
         {Record("zorva_SpriteFlipArray", f, v, 2, 0, 80), Record("zorva_SpriteRendererColorArray", f, v, 4, 8, 80),
          Record("zorva_SHArArray", f, v, 4, 32, 80), Record("zorva_SHAgArray", f, v, 4, 48, 80),
          Record("zorva_SHAbArray", f, v, 4, 64, 80)},
         1u << kInstancedSpriteFlip | 1u << kInstancedSHFirst},
        {"members of different kinds",
         {Record("zorva_LightmapSTArray", f, v, 4, 0, 32),
          Record("zorva_DynamicLightmapSTArray", kInstancedHalf, v, 4, 16, 32)},
         0},
        {"a group missing its last member",
         {Record("zorva_SHBrArray", f, v, 4, 0, 48), Record("zorva_SHBgArray", f, v, 4, 16, 48),
          Record("zorva_SHBbArray", f, v, 4, 32, 48)},
         0},
    };
    for (const GroupCase& c : cases)
    {
        dynamic_array<InstancedProperty> properties(kMemTempAlloc);
        for (const InstancedProperty& record : c.records)
            properties.push_back(record);
        EXPECT_EQ(c.groups, FindContiguousBuiltinGroups(properties)) << c.name;
    }

    // The packed matrix pair written as one block gives what the two passes give.
    Matrix4x4f worlds[2];
    for (int i = 0; i < 2; ++i)
    {
        worlds[i].SetIdentity();
        // The two matrices differ in scale and translation, so writing one instance's values into
        // the other's place would show.
        worlds[i].Get(0, 0) = float(i + 2);
        worlds[i].Get(2, 3) = float(i + 5);
    }
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
    sheet->SetArrayProperty(GetPropertyID("zorva_ObjectToWorldArray"), kShaderPropMatrix, worlds, 2);
    ExplicitInstanceSource source;
    source.Init(sheet, nullptr, nullptr, nullptr, 0, -1, nullptr);
    dynamic_array<InstancedProperty> pair(kMemTempAlloc);
    for (const InstancedProperty& record : cases[0].records)
        pair.push_back(record);
    std::vector<float> merged(2 * 32, 7.0f), separate(2 * 32, 7.0f);
    void* mergedBlocks[1] = {merged.data()};
    void* separateBlocks[1] = {separate.data()};
    // The mask given here must come from the same records, since it tells the copier that the
    // members can be written as one run.
    CopyInstancedPropertiesFromArrays(pair, mergedBlocks, 0, 2, nullptr, source, cases[0].groups);
    CopyInstancedPropertiesFromArrays(pair, separateBlocks, 0, 2, nullptr, source, 0);
    EXPECT_TRUE(merged == separate);
    // Float 32 is the start of the second instance, whose x scale is 1 + 2 = 3.
    EXPECT_EQ(3.0f, merged[32]);
    // The second matrix moves by 6 in z and its z scale is 1, so the inverse moves by -6. Instance
    // 1 starts at float 32, its inverse 16 further on, and element 14 is the z translation.
    EXPECT_EQ(-6.0f, merged[32 + 16 + 14]) << "the inverse's translation";

    // In halves the pair is 32 components no source supplies: reported once by either copier, left unwritten.
    dynamic_array<InstancedProperty> halves(kMemTempAlloc);
    // Sixteen halves take 32 bytes, so the two matrices are packed and count as a group, although
    // no copier can write them.
    halves.push_back(Record("zorva_ObjectToWorldArray", kInstancedHalf, m, 16, 0, 64));
    halves.push_back(Record("zorva_WorldToObjectArray", kInstancedHalf, m, 16, 32, 64));
    const uint32_t groups = FindContiguousBuiltinGroups(halves);
    EXPECT_EQ(1u << kInstancedObjectToWorld, groups);
    std::vector<uint8_t> block(2 * 64, 0xCD);
    void* blocks[1] = {block.data()};
    LogCapture log;
    CopyInstancedPropertiesFromArrays(halves, blocks, 0, 2, nullptr, source, groups);
    RenderNodeQueue queue(kMemTempAlloc);
    queue.AppendNodes(2);
    const BatchInstanceData records[2] = {{0, 0, {}}, {1, 0, {}}};
    CopyInstancedPropertiesFromRenderNodes(halves, blocks, 0, 2, nullptr, NodeSource(queue, records), groups);
    // Two in all, one from each copier. The pair is reported under the name of its first member
    // and not once for each matrix.
    EXPECT_EQ(2, log.Count("Instancing: Unhandled property 'zorva_ObjectToWorldArray'. Values are undefined."));
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0xCD; }));
    queue.Clear(false);
    // Gives up the source's reference before the test drops its own on the sheet.
    source.Release();
    sheet->Release();
}
} // namespace
