// The audio manager's default graph as the player hears it: made in the kit's format, mixed from the kit's
// callbacks into the captured output, its events drained by the manager's frame, and a node reading a provider
// that a thread fills.

#include "Modules/Audio/Tests/AudioManagerFixture.h"
#include "Modules/Audio/Tests/DSPGraphFixture.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

#include <thread>

namespace dspgraphtest
{
// Plays nodes through the default graph of a loaded audio manager and judges the captured output
// by frequency, level and peak. The helpers queue commands on the graph that DefaultGraph looks up
// from the manager's handle, and nothing changes until StepCapture mixes a buffer. A test
// therefore creates a node, connects it to the root and steps the capture before it checks
// anything. ReleaseNode does its own step, so its effect can be checked as soon as it returns.
class DSPGraphOutputTest : public AudioManagerTest
{
protected:
    DSPGraph& DefaultGraph()
    {
        // Resolved from the manager's handle on each call, so the helpers keep no graph pointer
        // across a reset or a reload.
        DSPGraph* graph = GetDSPGraphFactory().Resolve(m_Manager->GetDSPGraph());
        EXPECT_NE(nullptr, graph);
        return *graph;
    }
    AudioHandle AddNode(const ScriptJobReflectionData& kernel, void* data, const DSPParameterDescription* parameters,
                        uint32_t parameterCount, const DSPSampleProviderSlotDescription* slots = nullptr,
                        uint32_t slotCount = 0)
    {
        DSPGraph& graph = DefaultGraph();
        AudioHandle node = graph.AcquireObjectHandle();
        // The node's output port takes the format of the root's first input, so both ends of the
        // later connection agree.
        const uint32_t format = graph.GetRootNode().inputs[0].format;
        // The payload carries the kernel's address. The callers pass members of m_Kernels, which
        // live as long as the test. Creation comes before the ports because the ports name the
        // node.
        Commands(graph)
            .Add(kDSPCommandCreateNode, DSPCreateNodePayload{graph.MakeRef(node), &kernel, data, parameters,
                                                             parameterCount, slots, slotCount})
            .AddPorts(node, {}, {2}, format);
        return node;
    }
    AudioHandle ConnectToRoot(AudioHandle node, float attenuation)
    {
        DSPGraph& graph = DefaultGraph();
        AudioHandle connection = graph.AcquireObjectHandle();
        // The connection must be queued before its attenuation, which refers to it by handle. The
        // same factor fills all four entries, so both channels of the root get it.
        Commands(graph)
            .Add(kDSPCommandConnect,
                 DSPConnectPayload{graph.MakeRef(connection), graph.MakeRef(node), 0, graph.GetRootRef(), 0})
            .Add(kDSPCommandSetAttenuation, DSPSetAttenuationPayload{graph.MakeRef(connection),
                                                                      {attenuation, attenuation, attenuation,
                                                                       attenuation},
                                                                      0});
        return connection;
    }
    void ReleaseNode(AudioHandle node)
    {
        Commands(DefaultGraph()).Add(kDSPCommandReleaseNode, DSPReleaseNodePayload{DefaultGraph().MakeRef(node)});
        // Mixes one buffer so that the release has been applied on return; the check that the
        // provider is no longer in use depends on it.
        StepCapture(System(), 1);
    }

    GlobalJobQueueScope m_Jobs{2};
    Kernels m_Kernels;
};

TEST_F(DSPGraphOutputTest, ASineIntoTheRootIsHeardAtItsFrequencyAndTheConnectionsAttenuation)
{
    Load();
    DSPGraph& graph = DefaultGraph();
    EXPECT_EQ(48000u, graph.GetSampleRate());
    EXPECT_EQ(1024u, graph.GetBufferLength());
    EXPECT_EQ(2u, graph.GetRootNode().inputs[0].channels);

    AudioHandle sine = AddNode(m_Kernels.sine, KernelData(SineData{0.0}), SineParameters(), 2);
    ConnectToRoot(sine, 0.5f);
    const AudioSamples heard = StepCapture(System(), 12);
    ASSERT_EQ(12u * 1024u, heard.Frames());
    for (int channel = 0; channel < 2; ++channel)
    {
        // Measuring starts at frame 1024, so the buffer in which the connection is made is left
        // out.
        const std::vector<float> tone = heard.Channel(channel, 1024, 10 * 1024);
        EXPECT_NEAR(440.0, DominantFrequency(tone, heard.rate), 1.0);
        // At attenuation 1 this sine peaks at 0.5, as the reset test shows, so 0.5 * 0.5 gives
        // 0.25, here within 1 percent.
        EXPECT_NEAR(0.25, ToneLevel(tone, heard.rate, 440.0), 0.0025);
        EXPECT_NEAR(0.25, Peak(tone), 0.0025);
    }
    // The clock counts frames and not single samples: 12 buffers of 1024 make 12288, whatever the
    // channel count.
    EXPECT_EQ(12u * 1024u, graph.GetDSPClock());
    ReleaseNode(sine);
    EXPECT_EQ(0.0, Peak(StepCapture(System(), 2).samples));
}

TEST_F(DSPGraphOutputTest, ANodeReadingAProviderPlaysWhatAThreadQueues)
{
    Load();
    const AudioSampleProvider::ProviderId id = AudioSampleProvider::Create(2, 48000);
    AudioSampleProvider::Ref provider;
    ASSERT_TRUE(AudioSampleProvider::Acquire(id, provider));
    const DSPSampleProviderSlotDescription slot{0, 0};
    AudioHandle reader = AddNode(m_Kernels.reader, nullptr, nullptr, 0, &slot, 1);
    // The command carries a plain pointer, so a reference is taken for it before it is queued; the
    // local Ref keeps its own.
    provider->AddRef();
    Commands(DefaultGraph())
        .Add(kDSPCommandSetSampleProvider,
             DSPSetSampleProviderPayload{DefaultGraph().MakeRef(reader), provider.Get(), 0, 0, 0});
    ConnectToRoot(reader, 1.0f);
    // One mix applies the queued commands, which is what marks the provider as in use.
    StepCapture(System(), 1);
    EXPECT_TRUE(provider->IsInUse());

    // 16384 stereo frames are queued and 14 * 1024 = 14336 are captured, so the queue does not run
    // dry during the measurement.
    const std::vector<float> tone = SineFrames(660.0, 48000, 16 * 1024, 2, 0.4f);
    std::thread producer([&] { provider->QueueSampleFrames(tone.data(), uint32_t(tone.size() / 2)); });
    // Joined before the capture goes on, so the whole tone is queued by then.
    producer.join();
    const AudioSamples heard = StepCapture(System(), 14);
    const std::vector<float> steady = heard.Channel(1, 1024, 12 * 1024);
    EXPECT_NEAR(660.0, DominantFrequency(steady, heard.rate), 1.0);
    EXPECT_NEAR(0.4, ToneLevel(steady, heard.rate, 660.0), 0.004);
    // The queued frames come out in order after the provider's lead-in and fade-in.
    const std::vector<float> left = heard.Channel(0);
    // The output runs 64 frames behind the queue. Output frame 4096 must equal queued frame 4032,
    // whose left sample is tone[8064].
    for (size_t f = 4096; f < 4200; ++f)
        EXPECT_NEAR(tone[2 * (f - 64)], left[f], 1e-6) << f;

    ReleaseNode(reader);
    EXPECT_FALSE(provider->IsInUse());
    AudioSampleProvider::Remove(id);
}

TEST_F(DSPGraphOutputTest, TheManagersFrameDrainsTheEventsThatCleanUpAfterPlayMode)
{
    Load();
    AudioHandle sine = AddNode(m_Kernels.sine, KernelData(SineData{0.0}), SineParameters(), 2);
    ConnectToRoot(sine, 1.0f);
    StepCapture(System(), 1);
    // Created only after the node is playing, so the counts below cover just what follows the end
    // of play mode.
    LogCapture capture;
    GetModuleCallbackRecord().exitPlayMode.Invoke();
    StepCapture(System(), 1);
    m_Manager->Update();
    // One mix and one manager frame are not enough for the report; it appears only after the next
    // mix.
    EXPECT_EQ(0, capture.Count("Destroyed"));
    StepCapture(System(), 1);
    EXPECT_EQ(1, capture.Count("Destroyed 1 DSPNodes that were not cleaned up. Memory leak may result."));
    EXPECT_EQ(nullptr, DefaultGraph().ResolveNode(sine));
    EXPECT_EQ(0.0, Peak(StepCapture(System(), 1).samples));
}

TEST_F(DSPGraphOutputTest, AResetOrAReloadKeepsTheGraphAndItsConnections)
{
    Load();
    const AudioHandle before = m_Manager->GetDSPGraph();
    AudioHandle sine = AddNode(m_Kernels.sine, KernelData(SineData{0.0}), SineParameters(), 2);
    ConnectToRoot(sine, 1.0f);
    StepCapture(System(), 1);
    m_Manager->ResetSoundSystem();
    // The handle itself must stay the same, since DefaultGraph and anyone else holding it resolve
    // the graph through it.
    EXPECT_EQ(before, m_Manager->GetDSPGraph());
    EXPECT_EQ(1u, DefaultGraph().GetLiveConnectionCount());
    EXPECT_NEAR(0.5, Peak(StepCapture(System(), 2).samples), 0.001);
    // Settings read again without a reset leave the graph mixing as it was.
    Reload(StoredAudioSettings());
    EXPECT_EQ(before, m_Manager->GetDSPGraph());
    EXPECT_NEAR(0.5, Peak(StepCapture(System(), 2).samples), 0.001);
    ReleaseNode(sine);
}
} // namespace dspgraphtest
