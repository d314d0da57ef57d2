#pragma once
// Turn authored curves into a clip's streamed and dense blocks. The streamed builder collects cubic keys
// (one per curve segment, plus constant keys before the first and at the last key), then sorts them into
// frames of equal time; the dense builder samples curves at a fixed rate. Both write their result through a
// RuntimeBaseAllocator, in one allocation; when it fails the result's count is 0 beside the null pointer.

#include "Modules/Animation/kestrane/clip/Clip.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

namespace kestrane
{
struct StreamedKey
{
    float time;
    int32_t curveIndex;
    float coefficients[4];
};

class StreamedClipBuilder
{
public:
    static StreamedClipBuilder* Create(uint32_t curveCount, uint32_t keyReserve);
    static void Destroy(StreamedClipBuilder* builder);

    void AddFloatCurve(int32_t curveIndex, const AnimationCurveTpl<float>& curve);
    void AddVector3Curve(int32_t firstCurveIndex, const AnimationCurveTpl<Vector3f>& curve);
    void AddQuaternionCurve(int32_t firstCurveIndex, const AnimationCurveTpl<Quaternionf>& curve);
    // Object-reference curves: each value holds from its time on (the first from the start).
    void AddSteppedKeys(int32_t curveIndex, const float* times, const int32_t* values, uint32_t count);

    void Build(StreamedClip& output, RuntimeBaseAllocator& allocator);

    const dynamic_array<StreamedKey>& GetKeys() const { return m_Keys; }

private:
    StreamedClipBuilder(uint32_t curveCount, uint32_t keyReserve);
    template <class T> void AddCurve(int32_t firstCurveIndex, const AnimationCurveTpl<T>& curve);
    void AddConstantKey(float time, int32_t curveIndex, float value);

    dynamic_array<StreamedKey> m_Keys;
    uint32_t m_CurveCount;
};

class DenseClipBuilder
{
public:
    // Sizes the output for the frames from begin to stop and zeroes its samples.
    void Init(DenseClip& output, uint32_t curveCount, RuntimeBaseAllocator& allocator, float beginTime, float stopTime,
              float sampleRate);
    void AddFloatCurve(int32_t curveIndex, const AnimationCurveTpl<float>& curve);
    void AddVector3Curve(int32_t firstCurveIndex, const AnimationCurveTpl<Vector3f>& curve);
    void AddQuaternionCurve(int32_t firstCurveIndex, const AnimationCurveTpl<Quaternionf>& curve);

    // max(2, frames to reach stop, rounded up): the frame count Init gives.
    static int32_t FrameCount(float beginTime, float stopTime, float sampleRate);

private:
    template <class T> void AddCurve(int32_t firstCurveIndex, const AnimationCurveTpl<T>& curve);

    DenseClip* m_Output = nullptr;
};
} // namespace kestrane
