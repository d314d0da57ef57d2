// Commands applied by the mix: refused connections, parameter keys and their refusals, handles of released
// nodes, the graph's format changes, the clean-up after play mode and at shutdown, and the handle allocator.

#include "Modules/Audio/Tests/DSPGraphFixture.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Tests/Support/LogCapture.h"

#include <functional>
#include <string>

namespace dspgraphtest
{
// Sends commands to a graph and checks what the mix makes of them. Requests are queued through
// Commands or the fixture's helpers and take effect in Apply(), which also mixes a block, so graph
// state, messages and probe logs are read after it. A refused command has to log its reason and
// leave nodes, connections and references as they were. Handles and references carry an identity
// besides their index, which is how a command for a released node is told from one for the node
// now in its place. The last two tests use the factory and the handle allocator on their own.
TEST_F(DSPGraphTest, RefusedConnectionsSayWhyAndCreateNothing)
{
    // The build function queues its changes on the fixture it is given. The connection count is
    // what must remain afterwards, including connections accepted before the refused one.
    struct Case
    {
        const char* name;
        // Builds the graph and asks for the refused change.
        std::function<void(DSPGraphTest&)> build;
        std::string message;
        size_t connections;
    };
    const Case cases[] = {
        {"two channels into one",
         [](DSPGraphTest& t)
         {
             // The two ports agree in format and differ in channel count, 2 into 1, which is
             // enough for a refusal.
             AudioHandle stereo = t.Sine(2);
             AudioHandle mono = t.CreateNode(t.m_Kernels.gain, nullptr, GainParameters(), 1, {1}, {2});
             t.Connect(stereo, 0, mono, 0);
         },
         "Trying to connect incompatible DSP ports together, aborting!\n\nInput: 1 channel, format=2.\nOutput: 2 "
         "channels, format=2.\n",
         0},
        {"a node into itself",
         [](DSPGraphTest& t)
         {
             AudioHandle gain = t.CreateNode(t.m_Kernels.gain, nullptr, GainParameters(), 1, {2}, {2});
             t.Connect(gain, 0, gain, 0);
         },
         "Trying to connect two nodes that would result in a DSP cycle, aborting!", 0},
        {"back into the node feeding it",
         [](DSPGraphTest& t)
         {
             AudioHandle a = t.CreateNode(t.m_Kernels.gain, nullptr, GainParameters(), 1, {2}, {2});
             AudioHandle b = t.CreateNode(t.m_Kernels.gain, nullptr, GainParameters(), 1, {2}, {2});
             // This first connection is valid and stays, so one is left after the reverse one is
             // refused as a cycle.
             t.Connect(a, 0, b, 0);
             t.Connect(b, 0, a, 0);
         },
         "Trying to connect two nodes that would result in a DSP cycle, aborting!", 1},
        {"the same ports twice",
         [](DSPGraphTest& t)
         {
             AudioHandle sine = t.Sine();
             // The first of the two identical requests succeeds, which is why one connection is
             // expected.
             t.Connect(sine, 0, t.Root(), 0);
             t.Connect(sine, 0, t.Root(), 0);
         },
         "Trying to make DSPNode connection that already exists, aborting!", 1},
        {"disconnecting ports that are not connected",
         [](DSPGraphTest& t)
         {
             AudioHandle sine = t.Sine();
             // Sent as a raw command naming the ports, since there is no connection here to refer
             // to.
             Commands(t.Graph()).Add(kDSPCommandDisconnectNodes,
                                     DSPDisconnectNodesPayload{t.Graph().MakeRef(sine), 0, t.Graph().GetRootRef(), 0});
         },
         "DisconnectNodes failed to do disconnection", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Gives each case a graph of its own; connections from the case before would spoil the
        // count.
        TearDown();
        SetUp();
        // Starts after SetUp(), so messages from building the graph are not counted.
        LogCapture capture;
        c.build(*this);
        Apply();
        std::vector<LogCapture::Entry> entries = capture.Entries();
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ(c.message, entries[0].message);
        // Tests the error bit alone, so other mode bits may be set as well.
        EXPECT_EQ(kLogModeError, entries[0].mode & kLogModeError);
        EXPECT_EQ(c.connections, Graph().GetLiveConnectionCount());
    }
}

TEST_F(DSPGraphTest, KeysMustComeAfterTheClockAndAfterEachOther)
{
    ProbeLog log;
    AudioHandle probe = Probe(log, {}, {2});
    Connect(probe, 0, Root(), 0);
    // Mixes one block before any key is added, which puts the clock at 256. The third key below
    // needs a clock it can be behind.
    Apply();
    ASSERT_EQ(uint64_t(kBlock), Graph().GetDSPClock());
    auto key = [&](uint64_t clock, float value)
    {
        Commands(Graph()).Add(kDSPCommandAddFloatKey, DSPAddFloatKeyPayload{Graph().MakeRef(probe), &m_Kernels.probe, 0,
                                                                            clock, value, 0});
    };
    LogCapture capture;
    // With the clock at 256, the key at 1000 is accepted. The second at 1000 is not later than the
    // last key, 100 is behind the clock, and 900 is ahead of the clock but before the last key, so
    // these three are refused.
    key(1000, 0.5f);
    key(1000, 0.75f);
    key(100, 0.25f);
    key(900, 0.25f);
    Apply();
    std::vector<LogCapture::Entry> entries = capture.Entries();
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("Adding non-consecutive change key to parameter, aborting.", entries[0].message);
    EXPECT_EQ("Scheduling float key for DSP clock in the past", entries[1].message);
    EXPECT_EQ("Adding non-consecutive change key to parameter, aborting.", entries[2].message);
    // The one key left ramps from 0 at clock 256 to 0.5 at 1000.
    ASSERT_EQ(size_t(kBlock), log.parameter.size());
    EXPECT_FLOAT_EQ(0.0f, log.parameter[0]);
    // Frame 100 of this block is clock 356, which is 100 of the 744 ticks from 256 to 1000, so the
    // value is about 0.067.
    EXPECT_NEAR(0.5f * 100.0f / 744.0f, log.parameter[100], 1e-6);

    // A sustained key holds the last key's value, whatever value it carries.
    Commands(Graph()).Add(kDSPCommandAddFloatKey,
                          DSPAddFloatKeyPayload{Graph().MakeRef(probe), &m_Kernels.probe, 0, 1200, 0.9f, 1});
    // The three blocks start at 512, 768 and 1024. The ramp ends inside the second, and the log
    // keeps the third, where the sustained key at 1200 falls on frame 176.
    Apply();
    Apply();
    Apply();
    // Clocks 1024 to 1279: held at 0.5 through 1200.
    EXPECT_EQ(1024u, log.clock);
    EXPECT_FLOAT_EQ(0.5f, log.parameter[0]);
    EXPECT_FLOAT_EQ(0.5f, log.parameter[1200 - 1024]);
    EXPECT_FLOAT_EQ(0.5f, log.parameter.back());
}

TEST_F(DSPGraphTest, CommandsNamingAReleasedNodeAreRefusedWhenItsSlotHoldsANewNode)
{
    ProbeLog oldLog, newLog;
    AudioHandle old = Probe(oldLog, {}, {2});
    Apply();
    // Read while the handle is still valid, to prove later that the new node took the same index.
    const int32_t oldIndex = old.GetId();
    Release(old);
    Apply();
    AudioHandle fresh = Probe(newLog, {}, {2});
    Connect(fresh, 0, Root(), 0);
    Apply();
    // These three conditions make the cases meaningful: the old handle is dead, its index is in
    // use again, and the new node has been mixed once.
    ASSERT_FALSE(old.IsValid());
    ASSERT_EQ(oldIndex, fresh.GetId());
    ASSERT_EQ(1, newLog.runs.load());

    auto provider = AudioSampleProvider::Create(2, kRate);
    AudioSampleProvider::Ref reference;
    ASSERT_TRUE(AudioSampleProvider::Acquire(provider, reference));
    struct Case
    {
        int32_t type;
        std::function<void(Commands&)> add;
        const char* message;
    };
    // Made from the released handle, so it refers to the old node although the index now belongs
    // to the new one.
    const DSPObjectRef stale = Graph().MakeRef(old);
    // All but the last case use the stale reference. The last names the live node with the kernel
    // of another job type, so the kernel check must refuse it.
    const Case cases[] = {
        {kDSPCommandSetFloat, [&](Commands& c) { c.Add(kDSPCommandSetFloat, DSPSetFloatPayload{stale, &m_Kernels.probe, 0, 1.0f, 0}); },
         "Invalid DSP node handle when updating DSPNode parameter keys"},
        {kDSPCommandAddFloatKey,
         [&](Commands& c)
         { c.Add(kDSPCommandAddFloatKey, DSPAddFloatKeyPayload{stale, &m_Kernels.probe, 0, 5000, 1.0f, 0}); },
         "Invalid DSP node handle when updating DSPNode parameter keys"},
        {kDSPCommandAddPort, [&](Commands& c) { c.Add(kDSPCommandAddPort, DSPAddPortPayload{stale, DSPPort{2, 2}, 1}); },
         "Invalid DSP node handle trying to add ports"},
        {kDSPCommandReleaseNode, [&](Commands& c) { c.Add(kDSPCommandReleaseNode, DSPReleaseNodePayload{stale}); },
         "Invalid DSP node handle when trying to destroy it"},
        {kDSPCommandSetSampleProvider,
         [&](Commands& c)
         {
             // The payload holds a bare pointer, so a reference is added for the command to own.
             // The refusal has to give it back, or the provider would still count as in use at the
             // end.
             reference->AddRef();
             c.Add(kDSPCommandSetSampleProvider, DSPSetSampleProviderPayload{stale, reference.Get(), 0, 0, 0});
         },
         "Invalid DSP node handle when adding sample provider"},
        {kDSPCommandRemoveSampleProvider,
         [&](Commands& c) { c.Add(kDSPCommandRemoveSampleProvider, DSPRemoveSampleProviderPayload{stale, 0, -1}); },
         "Invalid DSP sample provider handle when trying to destroy it"},
        {kDSPCommandUpdateAudioJob,
         [&](Commands& c)
         {
             c.Add(kDSPCommandUpdateAudioJob,
                   DSPUpdateAudioJobPayload{stale, DSPObjectRef{}, JobFence(), nullptr, &m_Kernels.probe, &m_Kernels.probe});
         },
         "Invalid DSP node handle when updating DSPNode job"},
        {kDSPCommandSetFloat,
         [&](Commands& c)
         { c.Add(kDSPCommandSetFloat, DSPSetFloatPayload{Graph().MakeRef(fresh), &m_Kernels.sine, 0, 1.0f, 0}); },
         "Using incorrect DSPNode for given IAudioJob implementation."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        LogCapture capture;
        {
            Commands commands(Graph());
            c.add(commands);
        }
        Apply();
        std::vector<LogCapture::Entry> entries = capture.Entries();
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ(c.message, entries[0].message);
    }
    // The new node kept its parameter, ports and life; the provider its one reference besides ours.
    EXPECT_EQ(0.0f, newLog.parameter[0]);
    // The two are the root and the new node, so the refused release did not destroy it.
    EXPECT_EQ(2u, Graph().GetLiveNodeCount());
    EXPECT_EQ(0u, Graph().ResolveNode(fresh)->inputs.size());
    EXPECT_FALSE(reference->IsInUse());
    AudioSampleProvider::Remove(provider);
}

TEST_F(DSPGraphTest, SetFloatJumpsRampsOrOnlyDropsTheKeys)
{
    ProbeLog log;
    AudioHandle probe = Probe(log, {}, {2});
    Connect(probe, 0, Root(), 0);
    // A first mix of 100 frames puts the clock at 100.
    std::vector<float> out(200);
    // Sizes are in samples: 200 in stereo are 100 frames. This leaves the clock at a value that is
    // no multiple of the block size.
    Graph().BeginMix(200);
    Graph().ReadMix(out.data(), 200);
    ASSERT_EQ(100u, Graph().GetDSPClock());

    // A length of 4 spreads the change over four frames with both ends included, so the steps are
    // thirds: 0, 1/3, 2/3, 1.
    SetFloat(probe, m_Kernels.probe, 0, 1.0f, 4);
    Apply();
    ASSERT_EQ(100u, log.clock);
    EXPECT_FLOAT_EQ(0.0f, log.parameter[0]);
    EXPECT_NEAR(1.0f / 3.0f, log.parameter[1], 1e-6);
    EXPECT_NEAR(2.0f / 3.0f, log.parameter[2], 1e-6);
    EXPECT_FLOAT_EQ(1.0f, log.parameter[3]);
    EXPECT_FLOAT_EQ(1.0f, log.parameter[4]);
    EXPECT_FLOAT_EQ(1.0f, log.parameter.back());
    // The key is removed once the ramp is over, and the value reached is kept for later blocks.
    EXPECT_EQ(kDSPNone, Graph().ResolveNode(probe)->parameters[0].firstKey);
    Apply();
    EXPECT_FLOAT_EQ(1.0f, log.parameter[0]);

    // Length 0 replaces the value at once and forgets the pending key.
    const uint64_t later = Graph().GetDSPClock() + 2 * kBlock;
    // Adds a key two blocks ahead that would pull the value towards 0.2 if the next command did
    // not drop it.
    Commands(Graph()).Add(kDSPCommandAddFloatKey,
                          DSPAddFloatKeyPayload{Graph().MakeRef(probe), &m_Kernels.probe, 0, later, 0.2f, 0});
    SetFloat(probe, m_Kernels.probe, 0, 0.3f, 0);
    // Four blocks reach past the dropped key, which lay at the start of the third, so a key that
    // survived would show as a value other than 0.3.
    for (int i = 0; i < 4; ++i)
    {
        Apply();
        EXPECT_EQ(std::vector<float>(kBlock, 0.3f), log.parameter);
    }

    // To the current value with a length: the key goes, nothing ramps.
    const uint64_t soon = Graph().GetDSPClock() + kBlock / 2;
    // This key lies 128 frames into the next block, so a ramp towards 0.9 would be visible in that
    // one block.
    Commands(Graph()).Add(kDSPCommandAddFloatKey,
                          DSPAddFloatKeyPayload{Graph().MakeRef(probe), &m_Kernels.probe, 0, soon, 0.9f, 0});
    // The value is already 0.3, so despite the length of 16 there is nothing to ramp, and clearing
    // the key is the only effect.
    SetFloat(probe, m_Kernels.probe, 0, 0.3f, 16);
    Apply();
    EXPECT_EQ(std::vector<float>(kBlock, 0.3f), log.parameter);
    EXPECT_EQ(kDSPNone, Graph().ResolveNode(probe)->parameters[0].firstKey);
}

TEST_F(DSPGraphTest, ANewFormatKeepsOrDropsTheConnectionsIntoTheRoot)
{
    Connect(Sine(), 0, Root(), 0);
    Apply();
    ASSERT_EQ(1u, Graph().GetLiveConnectionCount());
    // Block size and sample rate change while format and channel count stay, so the connection
    // into the root still fits.
    Graph().InitializeFormat(kStereo, 2, 512, 44100, 1);
    EXPECT_EQ(1u, Graph().GetLiveConnectionCount());
    EXPECT_EQ(44100u, Graph().GetSampleRate());
    // Just the format value differs from the call before, and that alone drops the connection.
    Graph().InitializeFormat(kStereo + 1, 2, 512, 44100, 1);
    EXPECT_EQ(0u, Graph().GetLiveConnectionCount());

    // The port follows the format: a stereo node no longer fits; a 6-channel one does.
    TearDown();
    SetUp();
    AudioHandle stereo = Sine();
    Connect(stereo, 0, Root(), 0);
    Apply();
    // Here the format value stays and the channel count goes from 2 to 6, the other way to lose
    // the connection.
    Graph().InitializeFormat(kStereo, 6, kBlock, kRate, 1);
    EXPECT_EQ(0u, Graph().GetLiveConnectionCount());
    EXPECT_EQ(6u, Graph().GetRootNode().inputs[0].channels);
    // The root and the stereo node: losing its connection does not release a node.
    EXPECT_EQ(2u, Graph().GetLiveNodeCount());
}

TEST_F(DSPGraphTest, NodesLeftWhenPlayModeEndsAreDestroyedTwoFramesLater)
{
    ProbeLog log;
    Connect(Probe(log, {}, {2}), 0, Root(), 0);
    // Left unconnected on purpose, so the clean-up must also find nodes that no mix reaches. With
    // the root and the probe this makes three.
    Sine();
    Apply();
    ASSERT_EQ(3u, Graph().GetLiveNodeCount());
    LogCapture capture;
    // Only starts the clean-up. Nothing is destroyed in the next mix, because the request has to
    // come back through event processing first.
    GetModuleCallbackRecord().exitPlayMode.Invoke();
    // The sync travels to the mixer and back; the frame's event processing asks for the clean-up.
    Apply();
    EXPECT_EQ(3u, Graph().GetLiveNodeCount());
    // Asks for the destruction without doing it; the message and the lower node count appear after
    // the following Apply().
    Graph().ProcessEvents(false);
    EXPECT_EQ(0, capture.Count("Destroyed"));
    Apply();
    EXPECT_EQ(1u, Graph().GetLiveNodeCount());
    std::vector<LogCapture::Entry> entries = capture.Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("Destroyed 2 DSPNodes that were not cleaned up. Memory leak may result.", entries[0].message);
    // Compared as a whole, unlike the masked error checks, so no other mode bit may be set.
    EXPECT_EQ(kLogModeAssert, entries[0].mode);
    EXPECT_EQ(0u, Graph().GetLiveConnectionCount());
    // One stereo block of zeros: the graph still mixes with the root as its one node.
    EXPECT_EQ(std::vector<float>(2 * kBlock, 0.0f), Mix());
}

TEST_F(DSPGraphTest, ClearingBeforeTheDomainUnloadsDropsEventsAndDestroysTheNodes)
{
    ProbeLog log;
    AudioHandle probe = Probe(log, {}, {2});
    Connect(probe, 0, Root(), 0);
    AudioHandle request = Graph().CreateUpdateRequest(nullptr);
    // Goes to the command as the job's new data, and the test does not free it afterwards.
    void* data = ZORVA_MALLOC_ALIGNED(kMemNativeArray, 16, 16);
    // The node runs the probe job while the update brings the sine kernel, so the mix rejects it
    // and leaves an event for the request.
    Commands(Graph()).Add(kDSPCommandUpdateAudioJob,
                          DSPUpdateAudioJobPayload{Graph().MakeRef(probe), Graph().MakeRef(request), JobFence(), data,
                                                   &m_Kernels.probe, &m_Kernels.sine});
    LogCapture capture;
    Apply();
    EXPECT_EQ(1, capture.Count("DSPNode passed to UpdateAudioJob does not match generic signature of method"));
    // ProcessEvents() has not run, so that event is still pending. Clearing drops it and
    // invalidates the request at once, while the node is destroyed in the next Apply().
    GetModuleCallbackRecord().beforeDomainUnload.Invoke();
    EXPECT_EQ(1, capture.Count("DSPGraph ignored 1 node events while clearing."));
    EXPECT_FALSE(request.IsValid());
    Apply();
    EXPECT_EQ(1, capture.Count("Destroyed 1 DSPNodes that were not cleaned up. Memory leak may result."));
}

TEST(DSPGraphFactoryTest, GraphsLeftAtShutdownAreDestroyedAndReported)
{
    GlobalJobQueueScope jobs(1);
    LogCapture capture;
    {
        // The block ends the factory's life with one graph still in it, so the shutdown message is
        // logged before the entries are read.
        DSPGraphFactory factory;
        AudioHandle kept = factory.Create(kStereo, 2, kBlock, kRate, 1);
        AudioHandle gone = factory.Create(kStereo, 2, kBlock, kRate, 1);
        EXPECT_NE(factory.Resolve(kept), factory.Resolve(gone));
        // Read before Destroy(), as the handle is invalid afterwards.
        const int32_t goneIndex = gone.GetId();
        factory.Destroy(gone);
        EXPECT_EQ(nullptr, factory.Resolve(gone));
        // The freed entry is reused, under a new handle.
        AudioHandle again = factory.Create(kStereo, 2, kBlock, kRate, 1);
        EXPECT_EQ(goneIndex, again.GetId());
        EXPECT_FALSE(gone.IsValid());
        factory.Destroy(again);
        // Destroying graphs in the regular way logs nothing, so the one entry found later comes
        // from the shutdown.
        EXPECT_EQ(0, capture.Count("DSPGraph"));
    }
    std::vector<LogCapture::Entry> entries = capture.Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("One or more DSPGraph's still exists on shutdown, destroy all graphs before program shutdown",
              entries[0].message);
    EXPECT_EQ(kLogModeError, entries[0].mode & kLogModeError);
}

TEST(AudioHandleAllocatorTest, RefillsInBlocksAndReleasedHandlesStopMatching)
{
    AtomicAudioHandleAllocator allocator(DSPGraphFactory::kInitialHandles, DSPGraphFactory::kHandleRefill, kMemAudio);
    std::vector<AudioHandle> handles;
    // The block counts fit 128 handles at first and 32 for each refill: the 129th needs a second
    // block, which lasts through the 160th, and the 161st opens a third.
    for (int i = 0; i < 129; ++i)
    {
        handles.push_back(allocator.Acquire());
        handles.back().SetId(i);
    }
    EXPECT_EQ(2, allocator.GetBlockCount());
    for (int i = 129; i < 160; ++i)
        handles.push_back(allocator.Acquire());
    EXPECT_EQ(2, allocator.GetBlockCount());
    handles.push_back(allocator.Acquire());
    EXPECT_EQ(3, allocator.GetBlockCount());

    // A copy that keeps the version it was given. Release changes the version in the slot, so this
    // copy stops matching without being touched itself.
    AudioHandle old = handles[5];
    ASSERT_TRUE(old.IsValid());
    allocator.Release(old.slot);
    EXPECT_FALSE(old.IsValid());
    AudioHandle reused = allocator.Acquire();
    // The slot just released is the next one handed out, so the old and the new handle differ in
    // version alone.
    ASSERT_EQ(old.slot, reused.slot);
    EXPECT_EQ(old.version + 1, reused.version);
    reused.SetId(5);
    EXPECT_TRUE(reused.IsValid());
    EXPECT_FALSE(old.IsValid());
    // handles[5] still names the reused slot under its old version. Skipping that slot here and
    // releasing it through the new handle below returns each of the 161 slots exactly once.
    for (AudioHandle& handle : handles)
        if (handle.slot != reused.slot)
            allocator.Release(handle.slot);
    allocator.Release(reused.slot);
}
} // namespace dspgraphtest
