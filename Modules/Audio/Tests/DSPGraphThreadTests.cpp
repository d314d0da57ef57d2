// Command blocks submitted from the main thread while another thread mixes, as the kit's mixer thread does:
// thousands of structural changes, with handles acquired on one thread and released on the other.

#include "Modules/Audio/Tests/DSPGraphFixture.h"
#include "Tests/Support/LogCapture.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace dspgraphtest
{
// Runs a mixer thread against a main thread that keeps creating, connecting, disconnecting and
// releasing nodes, then checks that only the root is left. The main thread fills one command block
// per round and now and then processes the graph's events, while the mixer reads whole blocks and
// watches for values that are not finite. The two share the graph and three atomics. All nodes
// must be released and submitted before stop is set, because the mixer's last mix is what applies
// them.
TEST_F(DSPGraphTest, CommandsSubmittedWhileAnotherThreadMixesLeaveAConsistentGraph)
{
    LogCapture capture;
    std::atomic<bool> stop{false};
    std::atomic<int> mixes{0};
    std::atomic<bool> finite{true};
    std::thread mixer(
        [&]
        {
            std::vector<float> out(2 * kBlock);
            while (!stop.load(std::memory_order_acquire))
            {
                Graph().BeginMix(uint32_t(out.size()));
                Graph().ReadMix(out.data(), uint32_t(out.size()));
                for (float v : out)
                    if (!std::isfinite(v))
                        finite.store(false);
                // Release here pairs with the acquire load in the main thread's wait for four
                // mixes.
                mixes.fetch_add(1, std::memory_order_release);
            }
            // What was submitted last is applied too.
            Graph().BeginMix(uint32_t(out.size()));
            Graph().ReadMix(out.data(), uint32_t(out.size()));
        });

    constexpr int kChanges = 10000;
    int changes = 0;
    std::vector<AudioHandle> live;
    for (int i = 0; changes < kChanges; ++i)
    {
        Commands commands(Graph());
        AudioHandle node = Graph().AcquireObjectHandle();
        commands.Add(kDSPCommandCreateNode, DSPCreateNodePayload{Graph().MakeRef(node), &m_Kernels.sine,
                                                                 KernelData(SineData{0.0}), SineParameters(), 2,
                                                                 nullptr, 0});
        commands.AddPorts(node, {}, {2}, kStereo);
        AudioHandle connection = Graph().AcquireObjectHandle();
        commands.Add(kDSPCommandConnect, DSPConnectPayload{Graph().MakeRef(connection), Graph().MakeRef(node), 0,
                                                           Graph().GetRootRef(), 0});
        commands.Add(kDSPCommandSetAttenuation, DSPSetAttenuationPayload{Graph().MakeRef(connection),
                                                                          {0.01f, 0.01f, 0.01f, 0.01f}, 64});
        // Counts the create, the connect and the attenuation. The ports are left out, so the
        // commands sent number somewhat more than kChanges.
        changes += 3;
        live.push_back(node);
        // At most eight nodes stay alive between rounds: the ninth makes the oldest go in the same
        // block.
        if (live.size() > 8)
        {
            commands.Add(kDSPCommandReleaseNode, DSPReleaseNodePayload{Graph().MakeRef(live.front())});
            live.erase(live.begin());
            ++changes;
        }
        // Every seventh round cuts the connection made in this very block, so connect and
        // disconnect arrive together while the node lives on.
        if (i % 7 == 0 && !live.empty())
        {
            commands.Add(kDSPCommandDisconnectNodes,
                         DSPDisconnectNodesPayload{Graph().MakeRef(live.back()), 0, Graph().GetRootRef(), 0});
            ++changes;
        }
        commands.Submit();
        if (i % 16 == 0)
        {
            Graph().ProcessEvents(false);
            std::this_thread::yield();
        }
    }
    {
        // The inner scope ends this block before the wait below, so the last releases are in the
        // graph before the mixer is told to stop.
        Commands commands(Graph());
        for (AudioHandle node : live)
            commands.Add(kDSPCommandReleaseNode, DSPReleaseNodePayload{Graph().MakeRef(node)});
    }
    while (mixes.load(std::memory_order_acquire) < 4)
        std::this_thread::yield();
    stop.store(true, std::memory_order_release);
    mixer.join();

    EXPECT_TRUE(finite.load());
    // The one node left is the root, which the test never releases.
    EXPECT_EQ(1u, Graph().GetLiveNodeCount());
    EXPECT_EQ(0u, Graph().GetLiveConnectionCount());
    // These handles were acquired here but their nodes are released by the mixing side, and that
    // must invalidate the copies kept here.
    for (const AudioHandle& node : live)
        EXPECT_FALSE(node.IsValid());
    for (const LogCapture::Entry& entry : capture.Entries())
        ADD_FAILURE() << entry.message;
}
} // namespace dspgraphtest
