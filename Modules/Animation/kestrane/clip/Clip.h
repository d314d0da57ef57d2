#pragma once
// A clip's curves in the three forms the runtime samples: streamed cubic keys read forward through a cache,
// values sampled at a fixed rate, and constants. Sampling at a time gives one float per curve, streamed
// curves first, then dense, then constant ones.
//
// The key stream is a sequence of frames in ascending time: time (float), key count k, then k keys of five
// words (curve index, c0, c1, c2, c3), the value u seconds after the key being ((c0 u + c1) u + c2) u + c3.
// It ends with a frame of time +infinity and no keys. Loaded clips are checked before they are sampled
// (ValidateClipMuscleConstant); the sampler itself trusts the stream.

#include "Modules/Animation/kestrane/OffsetPtr.h"
#include "Modules/Animation/kestrane/memory/RuntimeBaseAllocator.h"

#include <cstdint>

namespace kestrane
{
struct SimdBlend;
struct ScalarBlend;

struct StreamedClip
{
    uint32_t dataSize = 0;
    OffsetPtr<uint32_t> data;
    uint32_t curveCount = 0;

    static const char* GetTypeString() { return "StreamedClip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0.0f;
    float m_BeginTime = 0.0f;
    uint32_t m_SampleArraySize = 0;
    OffsetPtr<float> m_SampleArray;

    static const char* GetTypeString() { return "DenseClip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ConstantClip
{
    uint32_t dataSize = 0;
    OffsetPtr<float> data;

    static const char* GetTypeString() { return "ConstantClip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;

    static const char* GetTypeString() { return "Clip"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

static_assert(sizeof(StreamedClip) == 24 && sizeof(DenseClip) == 32 && sizeof(ConstantClip) == 16 && sizeof(Clip) == 72,
              "the clip records are read in place");

// The header of one stream frame; its keys follow it.
struct StreamedClipFrame
{
    float time;
    int32_t keyCount;
};
struct StreamedClipKey
{
    int32_t curveIndex;
    float coefficients[4];
};
constexpr uint32_t kStreamedFrameWords = 2;
constexpr uint32_t kStreamedKeyWords = 5;

inline uint32_t ClipCurveCount(const Clip& clip)
{
    return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.dataSize;
}

// For each streamed curve, the key now in force: its time and c0..c3, zero until a key is reached.
struct ClipCacheKey
{
    float time;
    float coefficients[4];
};

struct ClipCache
{
    ClipCacheKey* keys = nullptr;
    int32_t curveCount = 0;
    float time = 0.0f;
    // Byte offset of the first frame not yet applied.
    int32_t streamOffset = 0;
    int32_t constantCount = 0;
};

struct ClipOutputBuffer
{
    float* values = nullptr;
};

// Every count 0, every pointer null.
Clip* CreateClip(RuntimeBaseAllocator& allocator);

ClipCache* CreateClipCache(const Clip& clip, RuntimeBaseAllocator& allocator);
// A cache that produces only the first curveCount values (curveCount never exceeds the clip's total).
ClipCache* CreateClipCacheForCurves(const Clip& clip, uint32_t curveCount, RuntimeBaseAllocator& allocator);
void DestroyClipCache(ClipCache* cache, RuntimeBaseAllocator& allocator);

// One zeroed slot per curve of the clip.
ClipOutputBuffer* CreateClipOutputBuffer(const Clip& clip, RuntimeBaseAllocator& allocator);
void DestroyClipOutputBuffer(ClipOutputBuffer* buffer, RuntimeBaseAllocator& allocator);
void ClearClipOutputBuffer(ClipOutputBuffer* buffer, uint32_t count);

// Applies the frames up to time: forward from where the last update stopped, from the start when time is
// earlier than the last one.
void UpdateStreamedClipCache(const StreamedClip& streamed, ClipCache& cache, float time);

// The clip's values at time (seconds, clip-local) into buffer. Path = ScalarBlend evaluates the streamed
// curves on plain floats; the SSE path gives the same results.
template <class Path = SimdBlend>
void EvaluateClip(const Clip& clip, ClipCache& cache, float time, ClipOutputBuffer& buffer);
} // namespace kestrane
