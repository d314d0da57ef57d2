/*
 * Converts animation curves into the key stream and the sample table that clip evaluation reads.
 * For the stream, the Add methods collect keys in any order, and Build then sorts them, groups
 * those of equal time into frames and writes the result in one block. For the table, Init must run
 * first, as it sizes the array and remembers the output record; each added curve is then evaluated
 * at every frame straight into its column.
 */
#include "Modules/Animation/kestrane/clip/ClipBuilder.h"

#include "Modules/Animation/kestrane/DataBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kestrane
{
namespace
{
// Lowest finite float rather than minus infinity: u = time - key.time then stays finite at
// ordinary times, and a constant key's zero coefficients multiply to 0. With an infinite u they
// would give NaN.
constexpr float kBeforeAllTime = -std::numeric_limits<float>::max();

// Lets one AddCurve serve floats, vectors and quaternions: each component becomes a separate curve
// at consecutive indices, in the order the members lie in memory.
template <class T> struct Components;
template <> struct Components<float>
{
    static constexpr int kCount = 1;
    static float At(const float& value, int) { return value; }
};
template <> struct Components<Vector3f>
{
    static constexpr int kCount = 3;
    static float At(const Vector3f& value, int i) { return (&value.x)[i]; }
};
template <> struct Components<Quaternionf>
{
    static constexpr int kCount = 4;
    static float At(const Quaternionf& value, int i) { return (&value.x)[i]; }
};
} // namespace

StreamedClipBuilder::StreamedClipBuilder(uint32_t curveCount, uint32_t keyReserve)
    : m_Keys(kMemTempAlloc), m_CurveCount(curveCount)
{
    m_Keys.reserve(keyReserve);
}

StreamedClipBuilder* StreamedClipBuilder::Create(uint32_t curveCount, uint32_t keyReserve)
{
    return new StreamedClipBuilder(curveCount, keyReserve);
}

void StreamedClipBuilder::Destroy(StreamedClipBuilder* builder)
{
    delete builder;
}

// With the three higher coefficients at 0 the cubic yields value at any u, so the curve holds it
// until its next key.
void StreamedClipBuilder::AddConstantKey(float time, int32_t curveIndex, float value)
{
    m_Keys.push_back(StreamedKey{time, curveIndex, {0.0f, 0.0f, 0.0f, value}});
}

// Writes a constant key before all time, one cubic per segment and a constant key at the end. A
// float curve with keys at 0, 1 and 2 gives four records: the lead-in, segments starting at 0 and
// 1, and the hold from 2 on. A vector curve gives twelve.
template <class T> void StreamedClipBuilder::AddCurve(int32_t firstCurveIndex, const AnimationCurveTpl<T>& curve)
{
    using C = Components<T>;
    const int keys = curve.GetKeyCount();
    if (keys == 0)
        return;
    const auto& first = curve.GetKey(0);
    // Holds the first value before the curve begins. A curve whose first key already lies at that
    // time needs no second one.
    if (first.time != kBeforeAllTime)
        for (int c = 0; c < C::kCount; ++c)
            AddConstantKey(kBeforeAllTime, firstCurveIndex + c, C::At(first.value, c));
    typename AnimationCurveTpl<T>::Cache segment;
    for (int i = 0; i + 1 < keys; ++i)
    {
        curve.CalculateCacheData(segment, i, i + 1, 0.0f);
        for (int c = 0; c < C::kCount; ++c)
            m_Keys.push_back(StreamedKey{curve.GetKey(i).time,
                                         firstCurveIndex + c,
                                         {C::At(segment.cubic, c), C::At(segment.quadratic, c),
                                          C::At(segment.linear, c), C::At(segment.constant, c)}});
    }
    const auto& last = curve.GetKey(keys - 1);
    for (int c = 0; c < C::kCount; ++c)
        AddConstantKey(last.time, firstCurveIndex + c, C::At(last.value, c));
}

void StreamedClipBuilder::AddFloatCurve(int32_t curveIndex, const AnimationCurveTpl<float>& curve)
{
    AddCurve(curveIndex, curve);
}

void StreamedClipBuilder::AddVector3Curve(int32_t firstCurveIndex, const AnimationCurveTpl<Vector3f>& curve)
{
    AddCurve(firstCurveIndex, curve);
}

void StreamedClipBuilder::AddQuaternionCurve(int32_t firstCurveIndex, const AnimationCurveTpl<Quaternionf>& curve)
{
    AddCurve(firstCurveIndex, curve);
}

// The first value holds from before all time, so times[0] is not read. Times 0, 1, 2 with values
// 5, 7, 9 give 5 until 1, 7 until 2, then 9.
void StreamedClipBuilder::AddSteppedKeys(int32_t curveIndex, const float* times, const int32_t* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        AddConstantKey(i == 0 ? kBeforeAllTime : times[i], curveIndex, (float)values[i]);
}

void StreamedClipBuilder::Build(StreamedClip& output, RuntimeBaseAllocator& allocator)
{
    // The sampler stops at the first frame later than its time, so frames must ascend. Stability
    // matters for keys of the same curve at the same time: they keep the order they were added in,
    // and the last one wins when sampled.
    std::stable_sort(m_Keys.begin(), m_Keys.end(),
                     [](const StreamedKey& a, const StreamedKey& b)
                     { return a.time < b.time || (a.time == b.time && a.curveIndex < b.curveIndex); });

    // Starts with the closing frame and must match what the loop below writes. Three keys at two
    // distinct times need 2 + 2*2 + 3*5 = 21 words. The 64-bit sum can't wrap before the size
    // check.
    uint64_t words = kStreamedFrameWords;
    for (size_t i = 0; i < m_Keys.size(); ++i)
        words += (i == 0 || m_Keys[i].time != m_Keys[i - 1].time ? kStreamedFrameWords : 0) + kStreamedKeyWords;

    output.curveCount = m_CurveCount;
    // Emptied first, so a stream that is too large or can't be allocated leaves a null one, which
    // the sampler accepts by leaving its cached keys as they are.
    output.dataSize = 0;
    output.data = nullptr;
    uint32_t* stream = words <= std::numeric_limits<uint32_t>::max()
                           ? AllocateArray<uint32_t>(allocator, (uint32_t)words, 4)
                           : nullptr;
    if (stream == nullptr)
        return;
    uint32_t* at = stream;
    for (size_t i = 0; i < m_Keys.size();)
    {
        size_t end = i;
        // Times are compared exactly, the same test the word count uses; a different one here
        // could overrun the array.
        while (end < m_Keys.size() && m_Keys[end].time == m_Keys[i].time)
            ++end;
        const StreamedClipFrame frame{m_Keys[i].time, (int32_t)(end - i)};
        std::memcpy(at, &frame, sizeof(frame));
        at += kStreamedFrameWords;
        for (; i < end; ++i)
        {
            const StreamedClipKey key{m_Keys[i].curveIndex,
                                      {m_Keys[i].coefficients[0], m_Keys[i].coefficients[1], m_Keys[i].coefficients[2],
                                       m_Keys[i].coefficients[3]}};
            std::memcpy(at, &key, sizeof(key));
            at += kStreamedKeyWords;
        }
    }
    // Stops the sampler at the end of the stream, which it reads without looking at dataSize.
    const StreamedClipFrame closing{std::numeric_limits<float>::infinity(), 0};
    std::memcpy(at, &closing, sizeof(closing));
    output.data = stream;
    output.dataSize = (uint32_t)words;
}

int32_t DenseClipBuilder::FrameCount(float beginTime, float stopTime, float sampleRate)
{
    // One second at 30 frames a second gives d = 30; the sum rounds to 31 as a float, so 32 frames
    // result. For d = 29.5 it is 31 frames, the last at 30.
    const float d = (stopTime - beginTime) * sampleRate;
    // A whole number of frames of 1 or more takes one more frame to reach the stop time.
    const float rounded = std::trunc(d >= 0.0f ? d + 0.99999994f : d);
    // Written negated so that NaN also lands here, along with empty, negative and very short
    // ranges.
    if (!(rounded >= 1.0f))
        return 2;
    // Keeps both the cast and the added 1 within int32.
    const float limit = (float)(std::numeric_limits<int32_t>::max() / 2);
    return std::max<int32_t>(2, (int32_t)std::min(rounded, limit) + 1);
}

void DenseClipBuilder::Init(DenseClip& output, uint32_t curveCount, RuntimeBaseAllocator& allocator, float beginTime,
                            float stopTime, float sampleRate)
{
    // Kept by pointer, so the output record must stay in place until the last curve has been
    // added.
    m_Output = &output;
    output.m_FrameCount = FrameCount(beginTime, stopTime, sampleRate);
    output.m_CurveCount = curveCount;
    output.m_SampleRate = sampleRate;
    output.m_BeginTime = beginTime;
    const uint64_t samples = (uint64_t)curveCount * (uint64_t)output.m_FrameCount;
    float* array = samples <= std::numeric_limits<uint32_t>::max()
                       ? AllocateArray<float>(allocator, (uint32_t)samples, 4)
                       : nullptr;
    // When the array is null the frame and curve counts remain set; AddCurve then does nothing and
    // sampling gives zeros for these curves.
    output.m_SampleArray = array;
    output.m_SampleArraySize = array != nullptr ? (uint32_t)samples : 0;
}

template <class T> void DenseClipBuilder::AddCurve(int32_t firstCurveIndex, const AnimationCurveTpl<T>& curve)
{
    using C = Components<T>;
    DenseClip* output = m_Output;
    // A curve must fit with all its components or it is ignored whole: a vector at index 8 of 10
    // curves would need 11. The 64-bit sum keeps a large index from wrapping past the test.
    if (output == nullptr || output->m_SampleArray.IsNull() || firstCurveIndex < 0 ||
        (uint64_t)firstCurveIndex + C::kCount > output->m_CurveCount || curve.GetKeyCount() == 0)
        return;
    float* samples = output->m_SampleArray.Get();
    for (int32_t f = 0; f < output->m_FrameCount; ++f)
    {
        // Computed from f each time, so rounding errors don't add up over the frames.
        const T value = curve.Evaluate(output->m_BeginTime + (float)f / output->m_SampleRate);
        // Samples lie frame by frame, as SampleDense reads them: with 10 curves, curve 4 of frame
        // 2 is at 2*10 + 4 = 24.
        float* slot = samples + (size_t)f * output->m_CurveCount + firstCurveIndex;
        for (int c = 0; c < C::kCount; ++c)
            slot[c] = C::At(value, c);
    }
}

void DenseClipBuilder::AddFloatCurve(int32_t curveIndex, const AnimationCurveTpl<float>& curve)
{
    AddCurve(curveIndex, curve);
}

void DenseClipBuilder::AddVector3Curve(int32_t firstCurveIndex, const AnimationCurveTpl<Vector3f>& curve)
{
    AddCurve(firstCurveIndex, curve);
}

void DenseClipBuilder::AddQuaternionCurve(int32_t firstCurveIndex, const AnimationCurveTpl<Quaternionf>& curve)
{
    AddCurve(firstCurveIndex, curve);
}
} // namespace kestrane
