#pragma once
// Turns a clip's authored curves into its sampled data block: each curve is sorted into the streamed group
// (exact keys), the dense group (values at the sample rate) or the constant group (one value), by what costs
// fewest bytes and what the high-quality setting allows; the groups are laid out in that order, and the
// bindings and the table of animator curves follow the same order.

#include "Modules/Animation/AnimationClip.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class RuntimeBaseAllocator;
struct AnimationSetBindings;
namespace kestrane
{
struct ClipMuscleConstant;
namespace memory
{
class ChainedAllocator;
}
} // namespace kestrane

enum ClipCurveGroup : int32_t
{
    kClipCurveStreamed = 0,
    kClipCurveDense = 1,
    kClipCurveConstant = 2,
    kClipCurveGroupCount = 3,
    kClipCurveSkipped = -1,
};

// The group a curve belongs in at the sample rate.
template <class T> int32_t ClassifyClipCurve(const AnimationCurveTpl<T>& curve, bool highQuality, float sampleRate);

class KestraneClipBuilder
{
public:
    template <class Curve> struct Entry
    {
        Curve curve;
        GenericBinding binding;
        uint32_t firstCurveIndex = 0;
    };
    struct Group
    {
        dynamic_array<Entry<AnimationCurveVec3>> positions{kMemTempAlloc};
        dynamic_array<Entry<AnimationCurveQuat>> rotations{kMemTempAlloc};
        dynamic_array<Entry<AnimationCurveVec3>> eulers{kMemTempAlloc};
        dynamic_array<Entry<AnimationCurveVec3>> scales{kMemTempAlloc};
        dynamic_array<Entry<AnimationCurve>> floats{kMemTempAlloc};
        dynamic_array<Entry<dynamic_array<PPtrKeyframe>>> pptrs{kMemTempAlloc};
        uint32_t curveCount = 0;
        uint32_t keyTotal = 0;
    };

    KestraneClipBuilder() { Reset(); }
    void Reset();
    void SetClipInfo(float startTime, float stopTime, bool hasEvents, float sampleRate);

    void AddPositionCurve(const AnimationCurveVec3& curve, const core::string& path, bool highQuality);
    void AddRotationCurve(const AnimationCurveQuat& curve, const core::string& path, bool highQuality);
    void AddEulerCurve(const AnimationCurveVec3& curve, const core::string& path, bool highQuality);
    void AddScaleCurve(const AnimationCurveVec3& curve, const core::string& path, bool highQuality);
    // Curves on Transform are refused with a warning: transforms take only their own curve kinds.
    void AddFloatCurve(const AnimationCurve& curve, const GenericBinding& binding, bool highQuality);
    void AddPPtrCurve(const dynamic_array<PPtrKeyframe>& keys, const GenericBinding& binding);

    // Gives every curve its index and fills the table of animator curves; false when there is nothing to
    // build (no curve and no event).
    bool PrepareLayout();
    // The block, its Clip and every array from the allocator; the bindings and the object table refilled.
    kestrane::ClipMuscleConstant* Build(AnimationClipBindingConstant& bindings, RuntimeBaseAllocator& allocator);

    const Group& GetGroup(int32_t group) const { return m_Groups[group]; }
    uint32_t GetCurveCount() const { return m_CurveCount; }
    uint32_t GetBindingCount() const { return m_BindingCount; }
    const int32_t* GetIndexArray() const { return m_IndexArray; }
    float GetStartTime() const { return m_StartTime; }
    float GetStopTime() const { return m_StopTime; }
    float GetSampleRate() const { return m_SampleRate; }

private:
    Group m_Groups[kClipCurveGroupCount];
    int32_t m_IndexArray[200];
    bool m_HasEvents = false;
    float m_StartTime = 0.0f;
    float m_StopTime = 0.0f;
    float m_SampleRate = 30.0f;
    uint32_t m_BindingCount = 0;
    uint32_t m_CurveCount = 0;
};

// Builds or rebuilds the clip's data block from its curves. A legacy clip is left without one, and so is a
// clip whose sample rate or time range would ask for more data than a clip may hold (an error names it).
void BuildMuscleClip(AnimationClip& clip);
// The part of building that hands the clip's curves (weighted ones baked at the sample rate) and bindings to
// the builder and sets the clip's two curve flags; false, with the error, for a clip past the limits.
bool FillClipBuilder(AnimationClip& clip, KestraneClipBuilder& builder);

// The settings' times, loop, keep and mirror flags into the block, then its start, stop and average-speed
// values.
void ApplyClipSettings(const AnimationClipSettings& settings, bool human, kestrane::ClipMuscleConstant& constant);
// Fills the block's reference pose from the reference block sampled at time, through the set binding of the
// two clips (this clip first); values only one clip animates stay 0.
void ComputeReferencePose(kestrane::ClipMuscleConstant& constant, const kestrane::ClipMuscleConstant& reference,
                          const AnimationSetBindings& bindings, RuntimeBaseAllocator& allocator, float time);
