/*
 * Turns a clip and a time into one float per curve. EvaluateClip fills the output in consecutive
 * runs: it moves the cached keys up to the requested time and evaluates their cubics, then
 * interpolates between two dense frames, then copies the constants. The cache carries the stream
 * position from one call to the next, so it must be used only with the clip it was created for,
 * and rising times cost less than jumps backwards. The output buffer holds no state that sampling
 * reads.
 */
#include "Modules/Animation/kestrane/clip/Clip.h"

#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Runtime/Math/Simd/SimdMath.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace kestrane
{
template <class TransferFunction> void StreamedClip::Transfer(TransferFunction& transfer)
{
    TransferArray(transfer, "data", dataSize, data);
    transfer.Transfer(curveCount, "curveCount");
}

template <class TransferFunction> void DenseClip::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_FrameCount, "m_FrameCount");
    transfer.Transfer(m_CurveCount, "m_CurveCount");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_BeginTime, "m_BeginTime");
    TransferArray(transfer, "m_SampleArray", m_SampleArraySize, m_SampleArray);
}

template <class TransferFunction> void ConstantClip::Transfer(TransferFunction& transfer)
{
    TransferArray(transfer, "data", dataSize, data);
}

template <class TransferFunction> void Clip::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_StreamedClip, "m_StreamedClip");
    transfer.Transfer(m_DenseClip, "m_DenseClip");
    transfer.Transfer(m_ConstantClip, "m_ConstantClip");
}

KESTRANE_INSTANTIATE_TRANSFER(StreamedClip)
KESTRANE_INSTANTIATE_TRANSFER(DenseClip)
KESTRANE_INSTANTIATE_TRANSFER(ConstantClip)
KESTRANE_INSTANTIATE_TRANSFER(Clip)

Clip* CreateClip(RuntimeBaseAllocator& allocator)
{
    return CreateRecord<Clip>(allocator, 8);
}

namespace
{
// Returns null when either allocation fails, leaving nothing allocated. A clip without streamed
// curves gets a null keys pointer, which EvaluateClip does not touch because it skips the streamed
// part at a curve count of 0.
ClipCache* MakeCache(const Clip& clip, int32_t constantCount, RuntimeBaseAllocator& allocator)
{
    ClipCache* cache = CreateRecord<ClipCache>(allocator);
    if (cache == nullptr)
        return nullptr;
    const uint32_t curves = clip.m_StreamedClip.curveCount;
    if (curves > 0)
    {
        cache->keys = static_cast<ClipCacheKey*>(allocator.Allocate(sizeof(ClipCacheKey) * (uint64_t)curves, 16));
        if (cache->keys == nullptr)
        {
            Release(allocator, cache);
            return nullptr;
        }
        // An all-zero record evaluates to 0 at any finite time, so a curve that has no key yet
        // gives 0.
        std::memset(cache->keys, 0, sizeof(ClipCacheKey) * (size_t)curves);
    }
    cache->curveCount = (int32_t)curves;
    // Earlier than every finite time, so the first update can't be mistaken for a repeat of the
    // same time and skipped, as a first sample at 0 would be if this started at 0.
    cache->time = -std::numeric_limits<float>::infinity();
    cache->streamOffset = 0;
    cache->constantCount = constantCount;
    return cache;
}

// The cubic in Horner form, with u counted from the key's own time. Coefficients 1, 2, 3, 4 at u =
// 2 give ((1*2 + 2)*2 + 3)*2 + 4 = 26.
inline float EvaluateKey(const ClipCacheKey& key, float time)
{
    const float u = time - key.time;
    return ((key.coefficients[0] * u + key.coefficients[1]) * u + key.coefficients[2]) * u + key.coefficients[3];
}

template <class Path> void EvaluateStreamedKeys(const ClipCacheKey* keys, int32_t count, float time, float* output)
{
    int32_t i = 0;
    if constexpr (std::is_same_v<Path, SimdBlend>)
    {
        // Four records of five floats: member k of record r lies at float 5r + k.
        const __m128 t = _mm_set1_ps(time);
        // Only whole groups of four are taken here, since each pass reads four full records; with
        // 10 curves this loop does 8 and the scalar loop below the last 2.
        for (; i + 4 <= count; i += 4)
        {
            const float* p = &keys[i].time;
            const __m128 keyTime = _mm_setr_ps(p[0], p[5], p[10], p[15]);
            const __m128 c0 = _mm_setr_ps(p[1], p[6], p[11], p[16]);
            const __m128 c1 = _mm_setr_ps(p[2], p[7], p[12], p[17]);
            const __m128 c2 = _mm_setr_ps(p[3], p[8], p[13], p[18]);
            const __m128 c3 = _mm_setr_ps(p[4], p[9], p[14], p[19]);
            const __m128 u = _mm_sub_ps(t, keyTime);
            __m128 value = _mm_add_ps(_mm_mul_ps(c0, u), c1);
            value = _mm_add_ps(_mm_mul_ps(value, u), c2);
            value = _mm_add_ps(_mm_mul_ps(value, u), c3);
            _mm_storeu_ps(output + i, value);
        }
    }
    for (; i < count; ++i)
        output[i] = EvaluateKey(keys[i], time);
}

// Interpolates between the frames on either side of time. With a begin time of 0 and 30 frames a
// second, time 0.05 gives x = 1.5, so the result lies halfway between frames 1 and 2.
void SampleDense(const DenseClip& dense, float time, float* output)
{
    const uint32_t curves = dense.m_CurveCount;
    if (dense.m_FrameCount <= 0 || dense.m_SampleArray.IsNull())
    {
        // Without samples the slots are still written, so values from an earlier evaluation don't
        // remain in the buffer.
        std::fill(output, output + curves, 0.0f);
        return;
    }
    const float x = (time - dense.m_BeginTime) * dense.m_SampleRate;
    const float whole = std::trunc(x);
    const float f = x - whole;
    const int32_t last = dense.m_FrameCount - 1;
    // Clamped as a float first: a time far outside the clip has no int32 frame number.
    const float clamped = std::clamp(std::isnan(whole) ? 0.0f : whole, -1.0f, (float)last);
    const int32_t n = (int32_t)clamped;
    // Both indices are clamped so that neither leaves the array. At n = -1 both are 0, and at n =
    // last both are last, which makes the difference below zero and holds the end frame.
    const int32_t a = std::clamp(n, 0, last), b = std::clamp(n + 1, 0, last);
    const float* frameA = dense.m_SampleArray.Get() + (size_t)a * curves;
    const float* frameB = dense.m_SampleArray.Get() + (size_t)b * curves;
    for (uint32_t j = 0; j < curves; ++j)
        output[j] = frameA[j] + f * (frameB[j] - frameA[j]);
}
} // namespace

ClipCache* CreateClipCache(const Clip& clip, RuntimeBaseAllocator& allocator)
{
    return MakeCache(clip, (int32_t)clip.m_ConstantClip.dataSize, allocator);
}

ClipCache* CreateClipCacheForCurves(const Clip& clip, uint32_t curveCount, RuntimeBaseAllocator& allocator)
{
    // Only the constant run is shortened; the streamed and dense runs are sampled in full. With 10
    // streamed, 4 dense and 6 constant curves, a curveCount of 17 leaves 3 constants. The signed
    // 64-bit subtraction lets a smaller curveCount go negative and clamp to 0 instead of wrapping.
    const int64_t constants =
        (int64_t)curveCount - clip.m_StreamedClip.curveCount - (int64_t)clip.m_DenseClip.m_CurveCount;
    return MakeCache(clip, (int32_t)std::clamp<int64_t>(constants, 0, clip.m_ConstantClip.dataSize), allocator);
}

void DestroyClipCache(ClipCache* cache, RuntimeBaseAllocator& allocator)
{
    if (cache == nullptr)
        return;
    // The keys go first, because their pointer lives in the record released next.
    Release(allocator, cache->keys);
    Release(allocator, cache);
}

ClipOutputBuffer* CreateClipOutputBuffer(const Clip& clip, RuntimeBaseAllocator& allocator)
{
    ClipOutputBuffer* buffer = CreateRecord<ClipOutputBuffer>(allocator);
    if (buffer == nullptr)
        return nullptr;
    // Sized for every curve of the clip, so the buffer also fits a cache made for fewer curves. A
    // clip with no curves gets a buffer whose values stay null.
    const uint32_t count = ClipCurveCount(clip);
    if (count > 0)
    {
        buffer->values = AllocateArray<float>(allocator, count, 16);
        if (buffer->values == nullptr)
        {
            Release(allocator, buffer);
            return nullptr;
        }
    }
    return buffer;
}

void DestroyClipOutputBuffer(ClipOutputBuffer* buffer, RuntimeBaseAllocator& allocator)
{
    if (buffer == nullptr)
        return;
    Release(allocator, buffer->values);
    Release(allocator, buffer);
}

// The count comes from the caller and must not exceed the number of slots the buffer was created
// with.
void ClearClipOutputBuffer(ClipOutputBuffer* buffer, uint32_t count)
{
    if (buffer != nullptr && buffer->values != nullptr && count > 0)
        std::memset(buffer->values, 0, sizeof(float) * count);
}

void UpdateStreamedClipCache(const StreamedClip& streamed, ClipCache& cache, float time)
{
    if (time == cache.time)
        return;
    // Frames can only be walked forwards, so an earlier time replays the stream from its start.
    // The records are overwritten rather than cleared, which relies on each curve having a key at
    // the very start of the stream, as StreamedClipBuilder writes for every curve that has keys.
    if (time < cache.time)
    {
        cache.streamOffset = 0;
        cache.time = -std::numeric_limits<float>::infinity();
    }
    const uint8_t* stream = reinterpret_cast<const uint8_t*>(streamed.data.Get());
    if (stream == nullptr)
        return;
    int32_t offset = cache.streamOffset;
    for (;;)
    {
        const StreamedClipFrame* frame = reinterpret_cast<const StreamedClipFrame*>(stream + offset);
        // The closing frame has no keys and is never passed, even at a time of +infinity.
        if (!(frame->time <= time) || frame->keyCount == 0)
            break;
        const StreamedClipKey* keys = reinterpret_cast<const StreamedClipKey*>(frame + 1);
        for (int32_t k = 0; k < frame->keyCount; ++k)
        {
            // Keys are applied in stream order, so a later key of the same curve replaces an
            // earlier one. The index is used unchecked and must be below the cache's curve count.
            ClipCacheKey& record = cache.keys[keys[k].curveIndex];
            record.time = frame->time;
            std::memcpy(record.coefficients, keys[k].coefficients, sizeof(record.coefficients));
        }
        // Frames vary in length: one with 3 keys takes 8 + 3*20 = 68 bytes.
        offset += (int32_t)(sizeof(StreamedClipFrame) + sizeof(StreamedClipKey) * (size_t)frame->keyCount);
    }
    // Points at the first frame later than time, where the next forward update resumes.
    cache.streamOffset = offset;
    cache.time = time;
}

template <class Path> void EvaluateClip(const Clip& clip, ClipCache& cache, float time, ClipOutputBuffer& buffer)
{
    float* output = buffer.values;
    if (const uint32_t streamed = clip.m_StreamedClip.curveCount)
    {
        UpdateStreamedClipCache(clip.m_StreamedClip, cache, time);
        EvaluateStreamedKeys<Path>(cache.keys, (int32_t)streamed, time, output);
        output += streamed;
    }
    if (const uint32_t dense = clip.m_DenseClip.m_CurveCount)
    {
        SampleDense(clip.m_DenseClip, time, output);
        output += dense;
    }
    // Uses the cache's count rather than the clip's, so a cache made for fewer curves leaves the
    // remaining slots untouched.
    if (cache.constantCount > 0)
        CopyFloatArray(output, (uint32_t)cache.constantCount, clip.m_ConstantClip.data);
}

// The template body is in this source file, so both paths must be instantiated here for other
// sources to link against them.
template void EvaluateClip<SimdBlend>(const Clip&, ClipCache&, float, ClipOutputBuffer&);
template void EvaluateClip<ScalarBlend>(const Clip&, ClipCache&, float, ClipOutputBuffer&);
} // namespace kestrane
