// The mix: frames per request and the read's mismatch report, buffers handed over or mixed through
// attenuations, silent inputs, nodes that do not feed the root, attenuations by channel count, provider slots
// as kernels see them, update kernels and node events.

#include "Modules/Audio/Tests/DSPGraphFixture.h"
#include "Runtime/Utilities/LogStringOnce.h"
#include "Tests/Support/LogCapture.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace dspgraphtest
{
// One sample is less than one stereo frame, so the request comes to zero whole frames and a full
// block of 256 is mixed instead.
TEST_F(DSPGraphTest, ARequestShorterThanOneFrameMixesAWholeBlockAndTheReadReportsTheMismatchOnce)
{
    ProbeLog log;
    Connect(Probe(log, {}, {2}, 0.5f), 0, Root(), 0);
    // The report is made once per text, so an earlier test could have used it up. Clearing that
    // memory makes the count below independent of test order.
    ClearLogStringOnce();
    LogCapture capture;
    std::vector<float> out(8, -1.0f);
    for (int i = 0; i < 2; ++i)
    {
        Graph().BeginMix(1);
        Graph().ReadMix(out.data(), 1);
        EXPECT_EQ(kBlock, log.frames);
    }
    // Both requests advanced the clock by a full block, 2 * 256 = 512, although neither read
    // delivered anything: out still holds its -1 fill.
    EXPECT_EQ(2u * kBlock, Graph().GetDSPClock());
    EXPECT_EQ(-1.0f, out[0]);
    std::vector<LogCapture::Entry> entries = capture.Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("Channel or buffer mismatch in DSPGraph.ReadMix, re-init the DSPGraph with matching speaker and buffer "
              "size configurations\n\nExpected buffer length of 512 (2, 256) but got 1.",
              entries[0].message);
    // A request of whole frames reads them.
    Graph().BeginMix(8);
    Graph().ReadMix(out.data(), 8);
    EXPECT_EQ(std::vector<float>(8, 0.5f), out);
    // Still the single entry from the loop: a matching read of 8 samples, or 4 frames, adds no
    // report.
    EXPECT_EQ(1u, capture.Entries().size());
}

// Comparing buffer addresses shows whether the graph passed a buffer on or mixed into another one,
// which the sample values alone could not reveal.
TEST_F(DSPGraphTest, ASingleConsumerAtUnityTakesTheBufferOverAndASecondConsumerMixesFromIt)
{
    ProbeLog source, first, second;
    AudioHandle s = Probe(source, {}, {2}, 0.25f);
    AudioHandle a = Probe(first, {2}, {2});
    Connect(s, 0, a, 0);
    // The consumers write silence but must still be connected to the root, as a node that does not
    // feed it never runs.
    Connect(a, 0, Root(), 0);
    Mix();
    ASSERT_EQ(1u, first.inputBuffers.size());
    EXPECT_EQ(source.outputBuffers[0], first.inputBuffers[0]);
    EXPECT_EQ(std::vector<float>(2 * kBlock, 0.25f), first.inputs[0]);

    AudioHandle b = Probe(second, {2}, {2});
    AudioHandle half = Connect(s, 0, b, 0);
    SetAttenuation(half, 0.5f);
    Connect(b, 0, Root(), 0);
    Mix();
    // With two consumers neither gets the source's own buffer, not even the first, whose
    // connection is still at unity. Its samples stay at 0.25, while the second gets 0.25 * 0.5 =
    // 0.125.
    EXPECT_NE(source.outputBuffers[0], first.inputBuffers[0]);
    EXPECT_NE(source.outputBuffers[0], second.inputBuffers[0]);
    EXPECT_EQ(std::vector<float>(2 * kBlock, 0.25f), first.inputs[0]);
    EXPECT_EQ(std::vector<float>(2 * kBlock, 0.125f), second.inputs[0]);
}

TEST_F(DSPGraphTest, UnconnectedInputsAreSilenceAndTheRootSumsWhatFeedsIt)
{
    ProbeLog open, loud;
    AudioHandle idle = Probe(open, {2, 2}, {2}, 0.25f);
    AudioHandle other = Probe(loud, {}, {2}, 0.5f);
    Connect(idle, 0, Root(), 0);
    Connect(other, 0, Root(), 0);
    // Scratch storage is reused between mixes: silence must be written each time.
    for (int i = 0; i < 3; ++i)
    {
        std::vector<float> out = Mix();
        ASSERT_EQ(2u, open.inputs.size());
        EXPECT_EQ(std::vector<float>(2 * kBlock, 0.0f), open.inputs[0]);
        EXPECT_EQ(std::vector<float>(2 * kBlock, 0.0f), open.inputs[1]);
        // Both probes write constants, so the root's sum is 0.25 + 0.5 = 0.75 in every sample.
        EXPECT_EQ(std::vector<float>(2 * kBlock, 0.75f), out);
    }
}

TEST_F(DSPGraphTest, ANodeThatDoesNotFeedTheRootNeverRunsAndItsParametersWait)
{
    ProbeLog log;
    AudioHandle probe = Probe(log, {}, {2});
    // A key for parameter 0 at clock 2000 with value 1. The parameter's default is 0, so this
    // describes a ramp upwards.
    Commands(Graph()).Add(kDSPCommandAddFloatKey,
                          DSPAddFloatKeyPayload{Graph().MakeRef(probe), &m_Kernels.probe, 0, 2000, 1.0f, 0});
    for (int i = 0; i < 3; ++i)
        Mix();
    EXPECT_EQ(0, log.runs.load());
    // Only the root itself is scheduled while the probe is unconnected.
    EXPECT_EQ(1u, Graph().GetScheduleSize());
    Connect(probe, 0, Root(), 0);
    Mix();
    ASSERT_EQ(1, log.runs.load());
    // The clock went on during the three mixes without the probe, so its first run begins at 768.
    EXPECT_EQ(3u * kBlock, log.clock);
    // The ramp starts where the value waited: 0 at clock 768, towards 1 at 2000.
    EXPECT_FLOAT_EQ(0.0f, log.parameter[0]);
    // The ramp covers the remaining 2000 - 768 = 1232 frames, hence 1/1232 per frame. Had it been
    // running since clock 0, the first value would already be 768/2000 = 0.384.
    EXPECT_NEAR(1.0f / 1232.0f, log.parameter[1], 1e-7);
}

// The source writes 1 everywhere, so each sample the sink receives equals the attenuation applied
// to its channel. With 1 or 6 channels only the first of the four values counts.
TEST_F(DSPGraphTest, AttenuationsApplyPerChannelForTwoToFourChannelsAndTheFirstValueOtherwise)
{
    struct Case
    {
        uint32_t channels;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {1, {0.5f}},
        {2, {0.5f, 0.25f}},
        {3, {0.5f, 0.25f, 0.125f}},
        {4, {0.5f, 0.25f, 0.125f, 2.0f}},
        {6, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.channels);
        // Each case gets a new graph. The logs are locals of the loop body, and probes left over
        // from the previous case would write into logs that no longer exist.
        TearDown();
        SetUp();
        ProbeLog source, sink;
        AudioHandle s = Probe(source, {}, {c.channels}, 1.0f);
        AudioHandle t = Probe(sink, {c.channels}, {2});
        AudioHandle connection = Connect(s, 0, t, 0);
        SetAttenuation(connection, 0.5f, 0.25f, 0.125f, 2.0f);
        Connect(t, 0, Root(), 0);
        Mix();
        ASSERT_EQ(1u, sink.inputs.size());
        // Spot checks at frames 0, 97 and 194 are enough for values that stay constant over the
        // block.
        for (uint32_t f = 0; f < kBlock; f += 97)
            for (uint32_t ch = 0; ch < c.channels; ++ch)
                EXPECT_FLOAT_EQ(c.expected[ch], sink.inputs[0][size_t(f) * c.channels + ch]);
    }
}

TEST_F(DSPGraphTest, AKeyedAttenuationRampsAndKeepsItsLastFrame)
{
    ProbeLog source, sink;
    AudioHandle s = Probe(source, {}, {2}, 1.0f);
    AudioHandle t = Probe(sink, {2}, {2});
    AudioHandle connection = Connect(s, 0, t, 0);
    Connect(t, 0, Root(), 0);
    // Applies the connection at its default of 1 first, which gives the ramp below its starting
    // value.
    Mix();
    // From 1 to 0 in the left channel and to 3 in the right over 9 frames.
    SetAttenuation(connection, 0.0f, 3.0f, 0.0f, 0.0f, 9);
    Mix();
    // Nine frames make eight steps, so the end value falls on frame 8. Frame 4 is halfway: left 1
    // - 4/8 = 0.5, right 1 + 2 * 4/8 = 2. Samples are indexed as 2 * frame + channel.
    EXPECT_FLOAT_EQ(1.0f, sink.inputs[0][0]);
    EXPECT_FLOAT_EQ(0.5f, sink.inputs[0][2 * 4]);
    EXPECT_FLOAT_EQ(2.0f, sink.inputs[0][2 * 4 + 1]);
    EXPECT_FLOAT_EQ(0.0f, sink.inputs[0][2 * 8]);
    EXPECT_FLOAT_EQ(3.0f, sink.inputs[0][2 * 8 + 1]);
    const DSPConnection* kept = Graph().ResolveConnection(connection);
    ASSERT_NE(nullptr, kept);
    // Once the ramp has ended its key is gone and the end values are stored in the connection,
    // including those for channels the stereo signal does not use.
    EXPECT_EQ(kDSPNone, kept->attenuation.firstKey);
    EXPECT_EQ(0.0f, kept->attenuation.value[0]);
    EXPECT_EQ(3.0f, kept->attenuation.value[1]);
    EXPECT_EQ(0.0f, kept->attenuation.value[3]);
    Mix();
    // A later block without keys uses the stored value, so the right channel stays at 3 to the
    // last sample.
    EXPECT_FLOAT_EQ(3.0f, sink.inputs[0].back());
}

TEST_F(DSPGraphTest, KernelsSeeEachSlotsProvidersAndAVanishedProviderIsDetachedAfterTheRun)
{
    // The slots are an array of two, a single provider and an empty array. The single one takes an
    // entry although its size is given as 0.
    const DSPSampleProviderSlotDescription slots[3] = {{1, 2}, {0, 0}, {1, 0}};
    ProbeLog log;
    AudioHandle probe = Probe(log, {}, {2}, 0.0f, slots, 3);
    Connect(probe, 0, Root(), 0);
    const AudioSampleProvider::ProviderId ids[2] = {AudioSampleProvider::Create(2, kRate),
                                                     AudioSampleProvider::Create(2, kRate)};
    AudioSampleProvider::Ref providers[2];
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(AudioSampleProvider::Acquire(ids[i], providers[i]));
        // The command's own reference, released once it was applied.
        providers[i]->AddRef();
        Commands(Graph()).Add(kDSPCommandSetSampleProvider,
                              DSPSetSampleProviderPayload{Graph().MakeRef(probe), providers[i].Get(), 0, i, 0});
    }
    Mix();
    // Kernels get all slots flattened into one list plus a start index for each. Slot 0 fills
    // entries 0 and 1, slot 1 has entry 2, which is null as nothing was set, and slot 2 has no
    // entries and so starts at -1.
    ASSERT_EQ((std::vector<int32_t>{0, 2, -1}), log.slotStarts);
    ASSERT_EQ(3u, log.providers.size());
    EXPECT_EQ(providers[0].Get(), log.providers[0]);
    EXPECT_EQ(providers[1].Get(), log.providers[1]);
    EXPECT_EQ(nullptr, log.providers[2]);
    EXPECT_TRUE(providers[1]->IsInUse());

    // Removes the provider by id while the test still holds a reference, so the object can be
    // queried below although the graph can no longer use it.
    AudioSampleProvider::Remove(ids[1]);
    Mix();
    // The vanished provider leaves a null in its place rather than shortening the list, so the
    // other entries keep their positions. The node's own slot entry is cleared too.
    EXPECT_EQ(nullptr, log.providers[1]);
    EXPECT_FALSE(providers[1]->IsInUse());
    EXPECT_EQ(nullptr, Graph().ResolveNode(probe)->providerSlots[0][1]);
    EXPECT_TRUE(providers[0]->IsInUse());
    // Releasing the node must also let go of the provider still attached to it, which shows once
    // the next mix has applied the command.
    Release(probe);
    Mix();
    EXPECT_FALSE(providers[0]->IsInUse());
    AudioSampleProvider::Remove(ids[0]);
}

namespace
{
struct Counter
{
    int32_t value;
};
// Update kernel: (update data, node's job data, node).
void AddToProbeConstant(void* update, void* nodeData, void*, void*, int32_t, int32_t)
{
    static_cast<ProbeData*>(nodeData)->constant += float(static_cast<Counter*>(update)->value);
    // Overwrites the input as a mark. Reading -1 back through the request proves that the kernel
    // ran on this very memory.
    static_cast<Counter*>(update)->value = -1;
}
} // namespace

TEST_F(DSPGraphTest, AnUpdateKernelChangesTheNodesDataBeforeTheMixAndHandsItsDataBack)
{
    ScriptJobReflectionData update;
    ScriptJobReflectionData::Kind kind;
    // Update kernels take two data buffers and go into a different entry than node kernels, so the
    // Kernel helper does not fit here.
    kind.compiledTwoBuffers = &AddToProbeConstant;
    update.kinds.push_back(kind);
    ProbeLog log;
    AudioHandle probe = Probe(log, {}, {2}, 0.0f);
    Connect(probe, 0, Root(), 0);
    AudioHandle request = Graph().CreateUpdateRequest(nullptr);
    // Allocated by the test but handed over with the command. The test does not free it and reads
    // it back only through the request.
    auto* counter = static_cast<Counter*>(ZORVA_MALLOC_ALIGNED(kMemNativeArray, sizeof(Counter), 8));
    counter->value = 1;
    Commands(Graph()).Add(kDSPCommandUpdateAudioJob,
                          DSPUpdateAudioJobPayload{Graph().MakeRef(probe), Graph().MakeRef(request), JobFence(), counter,
                                                   &update, &m_Kernels.probe});
    std::vector<float> out = Mix();
    // The update turned the constant from 0 into 1 before the probe ran, so the very mix that
    // applied the command already outputs 1.
    EXPECT_EQ(std::vector<float>(2 * kBlock, 1.0f), out);
    // The mix alone does not complete the request; that takes ProcessEvents.
    EXPECT_FALSE(Graph().IsUpdateRequestDone(request));
    Graph().ProcessEvents(false);
    ASSERT_TRUE(Graph().IsUpdateRequestDone(request));
    EXPECT_FALSE(Graph().DidUpdateRequestFail(request));
    EXPECT_EQ(-1, static_cast<Counter*>(Graph().GetUpdateRequestData(request))->value);
    // The result has to be read before this call, which also resets the caller's handle.
    Graph().DisposeUpdateRequest(request);
    EXPECT_FALSE(request.IsValid());
}

namespace
{
// Gives the kernel the reference of its own node, which it needs for posting events, and the
// counter its deferred jobs raise.
struct EventPoster
{
    DSPObjectRef self;
    std::atomic<int>* deferredRuns;
};
void CountDeferred(void* runs)
{
    static_cast<std::atomic<int>*>(runs)->fetch_add(1);
}
// Each run posts exactly one event and defers one job, so both counts in the test equal the number
// of runs.
void PostingKernel(void* data, void* context, void*, void*, int32_t)
{
    const auto& poster = *static_cast<EventPoster*>(data);
    const uint64_t clock = static_cast<DSPNodeExecuteContext*>(context)->dspClock;
    // The graph is reachable from inside its kernels only.
    DSPGraph* graph = DSPGraph::GetCurrentDeferringGraph();
    graph->PostNodeEvent(poster.self, 77, &clock, sizeof(clock));
    graph->DeferJob(&CountDeferred, poster.deferredRuns);
}
} // namespace

TEST_F(DSPGraphTest, KernelsPostEventsAndDeferJobsThatRunOnceTheMixWasRead)
{
    ScriptJobReflectionData posting = Kernel(&PostingKernel);
    std::atomic<int> deferredRuns{0};
    // The node is built by hand because its job data contains its own reference. CreateNode
    // acquires the handle internally, too late for that.
    AudioHandle node = Graph().AcquireObjectHandle();
    Commands(Graph())
        .Add(kDSPCommandCreateNode,
             DSPCreateNodePayload{Graph().MakeRef(node), &posting,
                                  KernelData(EventPoster{Graph().MakeRef(node), &deferredRuns}), nullptr, 0, nullptr, 0})
        .AddPorts(node, {}, {2}, kStereo);
    Connect(node, 0, Root(), 0);
    Mix();
    Mix();
    EXPECT_EQ(nullptr, DSPGraph::GetCurrentDeferringGraph());
    // Deferred jobs finish at some time after the read, so the test polls for up to about two
    // seconds instead of expecting them at once.
    for (int wait = 0; wait < 2000 && deferredRuns.load() < 2; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(2, deferredRuns.load());
    // A request for the mismatch reads nothing and defers nothing.
    LogCapture capture;
    ClearLogStringOnce();
    std::vector<float> wrong(3);
    // This third mix runs the kernel again, adding a third event and a third job, but the read of
    // 3 samples against 512 fails.
    Graph().BeginMix(512);
    Graph().ReadMix(wrong.data(), 3);
    // Allows time for a job that was let go by mistake to show up in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(2, deferredRuns.load());
    Graph().ClearForUnload();
    // One event from each of the three runs, none of which was processed, since the test never
    // calls ProcessEvents.
    EXPECT_EQ(1, capture.Count("DSPGraph ignored 3 node events while clearing."));
    Mix();
    EXPECT_EQ(1, capture.Count("Destroyed 1 DSPNodes"));
    // The job deferred in the unread mix runs after the next read; the destroyed node defers no more.
    for (int wait = 0; wait < 2000 && deferredRuns.load() < 3; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Waiting for the third job also keeps deferredRuns, a local, alive until the last job that
    // points at it has run.
    EXPECT_EQ(3, deferredRuns.load());
}
} // namespace dspgraphtest
