/*
 * Tests how authored curves are built into clip data and sampled back. Curves pass through the
 * streamed and dense builders into a clip, and EvaluateClip then writes one float per curve into
 * an output buffer. The buffer holds the streamed curves first, then the dense ones, then the
 * constants, and the indices in the checks rely on that order. A cache keeps its place in the
 * stream between evaluations, so the order of the calls made on one cache matters. The builder
 * tests read raw stream words, while most sampling tests share the SampleClip data.
 */
#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/ValueArrayBlend.h"
#include "Modules/Animation/kestrane/clip/Clip.h"
#include "Modules/Animation/kestrane/clip/ClipBuilder.h"
#include "Modules/Animation/kestrane/memory/ChainedAllocator.h"
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"
#include "Modules/Animation/kestrane/memory/InPlaceAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
namespace clipsamplingtest
{
using namespace kestrane;

// The lowest finite float, which is the time of the constant key that a curve gets ahead of its
// own keys. It sorts before the time of any ordinary key.
constexpr float kMinusMax = -std::numeric_limits<float>::max();

// Copies the bits of a stream word into a float. The stream is one uint32_t array that mixes float
// times and coefficients with integer counts and curve indices.
float FloatBits(uint32_t word)
{
    float f;
    std::memcpy(&f, &word, 4);
    return f;
}

// Gives every key the same slope on both sides. A straight line needs a slope equal to its rise
// per second, as in dense[0] of SampleClip, which climbs from 0 to 10 in one second with slope 10.
AnimationCurveTpl<float> Curve(std::initializer_list<std::pair<float, float>> keys, float slope = 0.0f)
{
    AnimationCurveTpl<float> curve;
    for (const auto& key : keys)
    {
        Keyframe k(key.first, key.second);
        k.inSlope = k.outSlope = slope;
        curve.AddKey(k);
    }
    return curve;
}

class KestraneClipSampling : public ::testing::Test
{
protected:
    memory::ChainedAllocator allocator{4096, kMemAnimation};
};

TEST_F(KestraneClipSampling, AOneKeyCurveGivesTwoConstantKeysAndAThreeFrameStream)
{
    StreamedClipBuilder* builder = StreamedClipBuilder::Create(3, 8);
    builder->AddFloatCurve(2, Curve({{0.0f, 5.0f}}));
    ASSERT_EQ(2u, builder->GetKeys().size());
    for (const StreamedKey& key : builder->GetKeys())
    {
        EXPECT_EQ(2, key.curveIndex);
        // The coefficients run from the cubic term down to the constant, so a held value has zeros
        // in the first three places and the value itself in the last.
        EXPECT_EQ(0.0f, key.coefficients[0]);
        EXPECT_EQ(0.0f, key.coefficients[1]);
        EXPECT_EQ(0.0f, key.coefficients[2]);
        EXPECT_EQ(5.0f, key.coefficients[3]);
    }
    EXPECT_EQ(kMinusMax, builder->GetKeys()[0].time);
    EXPECT_EQ(0.0f, builder->GetKeys()[1].time);

    StreamedClip streamed;
    builder->Build(streamed, allocator);
    StreamedClipBuilder::Destroy(builder);
    // Two frames of 2 + 5 words and a closing frame of 2 make 16. A frame is its time, its key
    // count and then, for each key, the curve index and four coefficients, so the second frame
    // starts at word 7 and the closing one at word 14.
    ASSERT_EQ(16u, streamed.dataSize);
    // The count follows the 3 given to Create, although just one curve was added.
    EXPECT_EQ(3u, streamed.curveCount);
    const uint32_t* w = streamed.data.Get();
    EXPECT_EQ(kMinusMax, FloatBits(w[0]));
    EXPECT_EQ(1u, w[1]);
    EXPECT_EQ(2u, w[2]);
    EXPECT_EQ(0.0f, FloatBits(w[7]));
    EXPECT_EQ(1u, w[8]);
    // These are the bits of +infinity. With a key count of 0 behind it, this frame ends a scan for
    // the next later frame at any finite time.
    EXPECT_EQ(0x7F800000u, w[14]);
    EXPECT_EQ(0u, w[15]);
}

TEST_F(KestraneClipSampling, KeysOfOneTimeShareAFrameLowerCurveFirst)
{
    StreamedClipBuilder* builder = StreamedClipBuilder::Create(2, 0);
    // Curve 1 is added before curve 0, so the order expected inside a frame cannot come from the
    // order of these calls.
    builder->AddFloatCurve(1, Curve({{0.0f, 1.0f}, {1.0f, 2.0f}}));
    builder->AddFloatCurve(0, Curve({{0.0f, 3.0f}, {0.5f, 4.0f}}));
    StreamedClip streamed;
    builder->Build(streamed, allocator);
    StreamedClipBuilder::Destroy(builder);
    // Frames: -FLT_MAX (2 keys), 0 (2), 0.5 (1), 1 (1), closing.
    const uint32_t* w = streamed.data.Get();
    // The sum is 40 words. The first two frames hold two keys each and take 2 + 10 = 12 words,
    // which puts the following frame times at words 12 and 24.
    ASSERT_EQ(4u * 2 + 6u * 5 + 2u, streamed.dataSize);
    EXPECT_EQ(2u, w[1]);
    EXPECT_EQ(0u, w[2]);
    EXPECT_EQ(1u, w[7]);
    EXPECT_EQ(0.0f, FloatBits(w[12]));
    EXPECT_EQ(2u, w[13]);
    EXPECT_EQ(0u, w[14]);
    EXPECT_EQ(1u, w[19]);
    EXPECT_EQ(0.5f, FloatBits(w[24]));
}

// The expected counts equal floor(d) + 2 at one frame a second, with a minimum of two. A length of
// 29.5 gives 31 frames and a length of 30 gives 32, so the last frame lies past the stop time even
// for a whole length. A length of -1 would give 1 and is raised to 2.
TEST_F(KestraneClipSampling, DenseFrameCountsRoundUpToReachTheStopTime)
{
    const struct
    {
        float d;
        int32_t frames;
    } cases[] = {{0.0f, 2}, {0.5f, 2}, {1.0f, 3}, {29.5f, 31}, {30.0f, 32}, {-1.0f, 2}};
    for (const auto& c : cases)
    {
        DenseClip dense;
        DenseClipBuilder builder;
        builder.Init(dense, 3, allocator, 1.0f, 1.0f + c.d, 1.0f);
        EXPECT_EQ(c.frames, dense.m_FrameCount) << c.d;
        EXPECT_EQ(3u * c.frames, dense.m_SampleArraySize);
    }
}

TEST_F(KestraneClipSampling, AFailedAllocationLeavesNoCountBesideANullPointer)
{
    uint8_t room[16];
    memory::InPlaceAllocator full(room, sizeof(room));
    StreamedClipBuilder* builder = StreamedClipBuilder::Create(1, 0);
    builder->AddFloatCurve(0, Curve({{0.0f, 1.0f}, {1.0f, 2.0f}}));
    StreamedClip streamed;
    // One curve with two keys gives three frames of 7 words and a closing 2, or 92 bytes, which
    // cannot fit in the 16 bytes of room. The data size must then stay 0, since a reader would
    // trust it to walk the data, while the curve count is still set.
    builder->Build(streamed, full);
    StreamedClipBuilder::Destroy(builder);
    EXPECT_TRUE(streamed.data.IsNull());
    EXPECT_EQ(0u, streamed.dataSize);
    EXPECT_EQ(1u, streamed.curveCount);

    DenseClip dense;
    DenseClipBuilder denseBuilder;
    denseBuilder.Init(dense, 4, full, 0.0f, 1.0f, 30.0f);
    // The sample array is already null here, so adding a curve after a failed Init must not write
    // any samples.
    denseBuilder.AddFloatCurve(0, Curve({{0.0f, 1.0f}}));
    EXPECT_TRUE(dense.m_SampleArray.IsNull());
    EXPECT_EQ(0u, dense.m_SampleArraySize);
}

// Five streamed curves with cubic segments, two straight dense curves over 0..1 at 10 frames a second, three constants.
struct SampleClip
{
    AnimationCurveTpl<float> streamed[5];
    AnimationCurveTpl<float> dense[2];
    // Taken from the constructor's allocator and not released by this struct, so that allocator
    // has to outlive it.
    Clip* clip;

    explicit SampleClip(RuntimeBaseAllocator& allocator)
    {
        streamed[0] = Curve({{0.0f, 1.0f}, {0.5f, 3.0f}, {1.0f, -2.0f}}, 1.5f);
        streamed[1] = Curve({{0.25f, 2.0f}, {0.75f, 0.0f}}, -0.5f);
        // Curve 3, for example, runs from 3 at time 0.3 to 6 at 0.9 with slope 0.75. The first
        // keys of these curves lie after time 0, so sampling from 0 also covers the stretch before
        // a first key.
        for (int i = 2; i < 5; ++i)
            streamed[i] = Curve({{0.1f * i, (float)i}, {0.9f, 2.0f * i}}, 0.25f * i);
        dense[0] = Curve({{0.0f, 0.0f}, {1.0f, 10.0f}}, 10.0f);
        dense[1] = Curve({{0.0f, 5.0f}, {1.0f, -5.0f}}, -10.0f);
        clip = CreateClip(allocator);
        StreamedClipBuilder* builder = StreamedClipBuilder::Create(5, 32);
        for (int i = 0; i < 5; ++i)
            builder->AddFloatCurve(i, streamed[i]);
        builder->Build(clip->m_StreamedClip, allocator);
        StreamedClipBuilder::Destroy(builder);
        DenseClipBuilder denseBuilder;
        denseBuilder.Init(clip->m_DenseClip, 2, allocator, 0.0f, 1.0f, 10.0f);
        denseBuilder.AddFloatCurve(0, dense[0]);
        denseBuilder.AddFloatCurve(1, dense[1]);
        clip->m_ConstantClip.dataSize = 3;
        clip->m_ConstantClip.data = AllocateArray<float>(allocator, 3);
        for (int i = 0; i < 3; ++i)
            clip->m_ConstantClip.data[i] = 100.0f + i;
    }
};

TEST_F(KestraneClipSampling, SampledValuesFollowTheAuthoredCurvesOnBothPaths)
{
    SampleClip sample(allocator);
    ClipCache* cache = CreateClipCache(*sample.clip, allocator);
    // Each path has its own cache because evaluating moves the cache's place in the stream.
    ClipCache* scalarCache = CreateClipCache(*sample.clip, allocator);
    ClipOutputBuffer* buffer = CreateClipOutputBuffer(*sample.clip, allocator);
    ClipOutputBuffer* scalar = CreateClipOutputBuffer(*sample.clip, allocator);
    // The step is 1/16, which a float holds exactly, so the loop takes 17 samples and reaches 1.0
    // itself.
    for (float t = 0.0f; t <= 1.0f; t += 0.0625f)
    {
        EvaluateClip(*sample.clip, *cache, t, *buffer);
        EvaluateClip<ScalarBlend>(*sample.clip, *scalarCache, t, *scalar);
        for (int i = 0; i < 5; ++i)
        {
            // Before a curve's first key the constant key before all time holds its first value.
            const float expected = sample.streamed[i].Evaluate(t);
            EXPECT_NEAR(expected, buffer->values[i], 1e-4f) << "curve " << i << " at " << t;
            EXPECT_NEAR(buffer->values[i], scalar->values[i], 1e-6f);
        }
        EXPECT_NEAR(10.0f * t, buffer->values[5], 1e-4f) << t;
        EXPECT_NEAR(5.0f - 10.0f * t, buffer->values[6], 1e-4f) << t;
        EXPECT_EQ(100.0f, buffer->values[7]);
        EXPECT_EQ(102.0f, buffer->values[9]);
    }
}

// The frames up to 0.6 are one of five keys before all time and six of one key, at 0, 0.2, 0.25,
// 0.3, 0.4 and 0.5. They take 27 + 6 * 7 = 69 words, so the offset is 276 bytes. The next frame is
// at 0.75 and stays unread.
TEST_F(KestraneClipSampling, TheCacheScansForwardAndRestartsOnlyWhenTimeGoesBack)
{
    SampleClip sample(allocator);
    ClipCache* cache = CreateClipCache(*sample.clip, allocator);
    ClipOutputBuffer* buffer = CreateClipOutputBuffer(*sample.clip, allocator);
    EvaluateClip(*sample.clip, *cache, 0.6f, *buffer);
    const float first = buffer->values[0];
    const int32_t offset = cache->streamOffset;
    EXPECT_GT(offset, 0);

    // Changing the applied frame's constant shows whether the same time rescans the stream.
    uint32_t* words = sample.clip->m_StreamedClip.data.Get();
    // The offset counts bytes and points just past the last applied frame. That frame holds one
    // key, so stepping back 7 words reaches its time; its curve index is then at + 2 and its
    // constant coefficient at + 6.
    const size_t frameAtHalf = (size_t)offset / 4 - (2 + 5 * 1);
    ASSERT_EQ(0.5f, FloatBits(words[frameAtHalf]));
    ASSERT_EQ(0u, words[frameAtHalf + 2]);
    const float changed = 50.0f;
    std::memcpy(&words[frameAtHalf + 6], &changed, 4);
    EvaluateClip(*sample.clip, *cache, 0.6f, *buffer);
    // An unchanged result means that the coefficients came from the cache and not from the altered
    // stream.
    EXPECT_EQ(first, buffer->values[0]);
    EXPECT_EQ(offset, cache->streamOffset);
    std::memcpy(&words[frameAtHalf + 6], &first, 4);

    // Back in time equals a fresh cache.
    EvaluateClip(*sample.clip, *cache, 0.3f, *buffer);
    ClipCache* fresh = CreateClipCache(*sample.clip, allocator);
    ClipOutputBuffer* freshBuffer = CreateClipOutputBuffer(*sample.clip, allocator);
    EvaluateClip(*sample.clip, *fresh, 0.3f, *freshBuffer);
    for (uint32_t i = 0; i < ClipCurveCount(*sample.clip); ++i)
        EXPECT_EQ(freshBuffer->values[i], buffer->values[i]) << i;
    EXPECT_EQ(fresh->streamOffset, cache->streamOffset);

    // Time +infinity stops at the closing frame.
    EvaluateClip(*sample.clip, *cache, std::numeric_limits<float>::infinity(), *buffer);
    // The offset stops 8 bytes before the end, at the start of the two-word closing frame, which
    // is not applied although its time equals the requested one. With 102 words in this stream
    // that is byte 400.
    EXPECT_EQ((int32_t)(sample.clip->m_StreamedClip.dataSize * 4 - 8), cache->streamOffset);
}

TEST_F(KestraneClipSampling, AStreamedCurveBeforeItsFirstKeySamplesZero)
{
    // Built without the key before all time: the curve's record stays zero until its first frame.
    Clip* clip = CreateClip(allocator);
    const float words[] = {0.5f, 0, 0, 1.0f, 2.0f, 3.0f, 4.0f, std::numeric_limits<float>::infinity(), 0};
    uint32_t* stream = AllocateArray<uint32_t>(allocator, 9);
    std::memcpy(stream, words, sizeof(words));
    // The float array above supplies times and coefficients. The key count, the curve index and
    // the closing count are integers and must be stored as such, since 1.0f has other bits than 1.
    stream[1] = 1;
    stream[2] = 0;
    stream[8] = 0;
    clip->m_StreamedClip.data = stream;
    clip->m_StreamedClip.dataSize = 9;
    clip->m_StreamedClip.curveCount = 1;
    ClipCache* cache = CreateClipCache(*clip, allocator);
    ClipOutputBuffer* buffer = CreateClipOutputBuffer(*clip, allocator);
    // A value other than zero shows that the evaluation writes the 0 itself.
    buffer->values[0] = 9.0f;
    EvaluateClip(*clip, *cache, 0.25f, *buffer);
    EXPECT_EQ(0.0f, buffer->values[0]);
    EvaluateClip(*clip, *cache, 1.5f, *buffer);
    // The cubic runs on the time since its frame, here 1.5 - 0.5 = 1, so the result is 1 + 2 + 3 +
    // 4 = 10.
    EXPECT_FLOAT_EQ(((1.0f * 1.0f + 2.0f) * 1.0f + 3.0f) * 1.0f + 4.0f, buffer->values[0]);
}

// The two ends differ: a time past the last frame holds that frame's value, while a time before
// the first continues the line through frames 0 and 1. At ten frames a second -0.05 is frame -0.5,
// so the second curve, with 5 and 4 in those frames, gives 5.5.
TEST_F(KestraneClipSampling, DenseTimesOutsideTheFramesHoldOrExtrapolate)
{
    SampleClip sample(allocator);
    ClipCache* cache = CreateClipCache(*sample.clip, allocator);
    ClipOutputBuffer* buffer = CreateClipOutputBuffer(*sample.clip, allocator);
    EvaluateClip(*sample.clip, *cache, 3.0f, *buffer);
    EXPECT_NEAR(10.0f, buffer->values[5], 1e-4f);
    EXPECT_NEAR(-5.0f, buffer->values[6], 1e-4f);
    // Frames 0 and 1 hold 0 and 1: a twentieth of a second before the start lies half a frame before 0.
    EvaluateClip(*sample.clip, *cache, -0.05f, *buffer);
    EXPECT_NEAR(-0.5f, buffer->values[5], 1e-4f);
    EXPECT_NEAR(5.5f, buffer->values[6], 1e-4f);
}

TEST_F(KestraneClipSampling, ACacheForFewerCurvesCopiesOnlyTheConstantsThatFit)
{
    SampleClip sample(allocator);
    // Five streamed and two dense curves come first, so a limit of 8 leaves room for one constant
    // out of three.
    ClipCache* cache = CreateClipCacheForCurves(*sample.clip, 8, allocator);
    EXPECT_EQ(1, cache->constantCount);
    ClipOutputBuffer* buffer = CreateClipOutputBuffer(*sample.clip, allocator);
    buffer->values[8] = buffer->values[9] = -1.0f;
    EvaluateClip(*sample.clip, *cache, 0.5f, *buffer);
    EXPECT_EQ(100.0f, buffer->values[7]);
    EXPECT_EQ(-1.0f, buffer->values[8]);
    EXPECT_EQ(-1.0f, buffer->values[9]);
    EXPECT_EQ(3, CreateClipCache(*sample.clip, allocator)->constantCount);
}

TEST_F(KestraneClipSampling, AClipWithoutCurvesLeavesTheBufferUntouched)
{
    memory::HeapAllocator heap(kMemAnimation);
    Clip* clip = CreateClip(heap);
    ClipCache* cache = CreateClipCache(*clip, heap);
    ClipOutputBuffer* empty = CreateClipOutputBuffer(*clip, heap);
    EXPECT_EQ(nullptr, empty->values);
    float values[3] = {1.0f, 2.0f, 3.0f};
    // This buffer points at a local array, so it is not passed to DestroyClipOutputBuffer.
    ClipOutputBuffer buffer{values};
    EvaluateClip(*clip, *cache, 0.5f, buffer);
    EXPECT_EQ(1.0f, values[0]);
    EXPECT_EQ(3.0f, values[2]);
    ClearClipOutputBuffer(&buffer, 2);
    EXPECT_EQ(0.0f, values[1]);
    EXPECT_EQ(3.0f, values[2]);
    DestroyClipCache(cache, heap);
    DestroyClipOutputBuffer(empty, heap);
    // Both destroy functions must accept null.
    DestroyClipCache(nullptr, heap);
    DestroyClipOutputBuffer(nullptr, heap);
    Release(heap, clip);
}
} // namespace clipsamplingtest
} // namespace
