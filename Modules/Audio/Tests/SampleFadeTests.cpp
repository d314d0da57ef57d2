// The raised-cosine ramps and the history ring under the sample providers: exact gains at the ends of a fade,
// crossfade gains that sum to 1, buffers too short to touch, and the ring's growth, order and reads across
// chunk boundaries.

#include "Modules/Audio/Public/csas/SampleFade.h"
#include "Modules/Audio/Public/csas/SampleHistory.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace
{
csas::SampleHistory::Chunk ChunkOf(std::initializer_list<float> values)
{
    csas::SampleHistory::Chunk chunk(kMemAudio);
    for (float value : values)
        chunk.push_back(value);
    return chunk;
}
} // namespace

TEST(SampleFade, FadesOfSixtyFourStereoFramesEndSilentAndStartJustAboveZero)
{
    const float* table = csas::FadeTable();
    EXPECT_EQ(0.0f, table[0]);
    EXPECT_NEAR(0.5f, table[32], 1e-6f);
    EXPECT_EQ(1.0f, table[64]);

    csas::FadeState state;
    state.channels = 2;
    state.faded = false;
    std::vector<float> out(128, 1.0f);
    std::vector<float> ones(128, 1.0f);
    csas::FadeOutTail(state, ones.data(), ones.size(), out.data());
    EXPECT_TRUE(state.faded);
    EXPECT_NEAR(0.9993978f, out[0], 1e-6f);
    EXPECT_EQ(out[0], out[1]) << "one gain per frame";
    EXPECT_EQ(0.0f, out[126]);
    EXPECT_EQ(0.0f, out[127]);
    for (size_t i = 2; i < out.size(); i += 2)
        EXPECT_LE(out[i], out[i - 2]) << i;

    std::vector<float> in(128, 2.0f);
    csas::FadeInHead(state, in.data(), in.size());
    EXPECT_FALSE(state.faded);
    EXPECT_NEAR(2.0f * 0.00060228f, in[0], 1e-7f);
    EXPECT_EQ(2.0f, in[126]) << "the last frame stays at full level";
    EXPECT_EQ(2.0f, in[127]);

    // A fade over a longer buffer reaches only its last 64 frames (or first 64).
    std::vector<float> longer(300, 1.0f);
    csas::FadeOutTail(state, longer.data(), longer.size(), longer.data() + 300 - 128);
    EXPECT_EQ(1.0f, longer[300 - 129]);
    EXPECT_EQ(0.0f, longer[299]);
}

TEST(SampleFade, RampsLeaveBuffersShorterThanOneFrameAndCrossfadeGainsSumToOne)
{
    std::vector<float> a = {3.0f, 4.0f};
    const std::vector<float> b = {5.0f, 6.0f};
    csas::GainRamp(a.data(), a.data(), 1, 2, 1.0f, 0.0f);
    csas::MirroredGainRamp(a.data(), a.data(), 1, 2, 0.0f, 1.0f);
    csas::Crossfade(a.data(), a.data(), b.data(), 1, 2, 1.0f, 0.0f);
    EXPECT_EQ((std::vector<float>{3.0f, 4.0f}), a);

    // A falling ramp over any length, crossfading ones with zeros: what is left is the falling gain, and
    // crossfading ones with ones leaves ones at every frame.
    for (size_t frames : {size_t(7), size_t(64), size_t(500)})
    {
        std::vector<float> ones(frames * 3, 1.0f);
        std::vector<float> zeros(frames * 3, 0.0f);
        std::vector<float> falling(frames * 3);
        std::vector<float> rising(frames * 3);
        std::vector<float> sum(frames * 3);
        csas::Crossfade(falling.data(), ones.data(), zeros.data(), ones.size(), 3, 1.0f, 0.0f);
        csas::Crossfade(rising.data(), zeros.data(), ones.data(), ones.size(), 3, 1.0f, 0.0f);
        csas::Crossfade(sum.data(), ones.data(), ones.data(), ones.size(), 3, 1.0f, 0.0f);
        for (size_t k = 0; k < sum.size(); ++k)
        {
            EXPECT_NEAR(1.0f, falling[k] + rising[k], 1e-6f) << frames << " " << k;
            EXPECT_NEAR(1.0f, sum[k], 1e-6f) << frames << " " << k;
        }
        EXPECT_GT(falling.front(), 0.99f) << frames;
        EXPECT_LT(falling.back(), 0.5f) << frames;
    }
}

TEST(SampleHistory, PushesGrowTheRingAndPopOldestFirstWithTheTotalFollowing)
{
    csas::SampleHistory history(1);
    EXPECT_EQ(1u, history.GetSlotCount());
    csas::SampleHistory::Chunk first = ChunkOf({1, 2});
    csas::SampleHistory::Chunk second = ChunkOf({3, 4, 5});
    csas::SampleHistory::Chunk third = ChunkOf({6});
    history.Push(first);
    history.Push(second);
    history.Push(third);
    EXPECT_TRUE(first.empty() && second.empty() && third.empty()) << "the slots' arrays come back";
    EXPECT_EQ(3u, history.GetSlotCount());
    EXPECT_EQ(6u, history.GetTotal());

    const std::vector<std::vector<float>> expected = {{1, 2}, {3, 4, 5}, {6}};
    size_t total = 6;
    for (const std::vector<float>& chunk : expected)
    {
        EXPECT_EQ(chunk.size(), history.OldestSize());
        const csas::SampleHistory::Chunk popped = history.PopOldest();
        EXPECT_EQ(chunk, std::vector<float>(popped.begin(), popped.end()));
        total -= chunk.size();
        EXPECT_EQ(total, history.GetTotal());
    }
    EXPECT_TRUE(history.PopOldest().empty());
    EXPECT_GE(history.GetSlotCount(), 1u);

    // Pushed again after pops, the ring reuses its emptied slots and keeps the order.
    csas::SampleHistory::Chunk fourth = ChunkOf({7, 8});
    csas::SampleHistory::Chunk fifth = ChunkOf({9});
    history.Push(fourth);
    history.Push(fifth);
    std::vector<float> all(3);
    history.Read(all.data(), 3, 3, 0);
    EXPECT_EQ((std::vector<float>{7, 8, 9}), all);
    history.Clear();
    EXPECT_EQ(0u, history.GetTotal());
    EXPECT_EQ(1u, history.GetSlotCount());
}

TEST(SampleHistory, ReadsCopyAcrossChunksCrossfadeOverTheDestinationAndZeroOutsideTheHistory)
{
    csas::SampleHistory history(1);
    csas::SampleHistory::Chunk older = ChunkOf({1, 2, 3, 4});
    csas::SampleHistory::Chunk newer = ChunkOf({5, 6, 7});
    history.Push(older);
    history.Push(newer);

    struct Case
    {
        size_t back;
        size_t length;
        std::vector<float> expected;
    };
    for (const Case& c : {Case{7, 7, {1, 2, 3, 4, 5, 6, 7}}, Case{5, 3, {3, 4, 5}}, Case{2, 2, {6, 7}},
                          Case{7, 2, {1, 2}}, Case{8, 2, {0, 0}}, Case{2, 3, {0, 0, 0}}})
    {
        std::vector<float> out(c.length, -1.0f);
        history.Read(out.data(), c.back, c.length, 0);
        EXPECT_EQ(c.expected, out) << c.back << " " << c.length;
    }

    // Over the crossfade the destination's content falls while the history rises, and past it the history
    // is copied plainly: across the chunk boundary as well.
    std::vector<float> out(6, 100.0f);
    history.Read(out.data(), 6, 6, 4);
    EXPECT_NEAR(100.0f * csas::FadeTable()[63] + 2.0f * (1.0f - csas::FadeTable()[63]), out[0], 1e-3f);
    for (size_t k = 1; k < 4; ++k)
        EXPECT_LT(out[k], out[k - 1]) << k;
    EXPECT_GT(out[3], 2.0f);
    EXPECT_EQ(6.0f, out[4]);
    EXPECT_EQ(7.0f, out[5]);
}
