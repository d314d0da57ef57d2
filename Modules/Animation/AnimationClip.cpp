#include "Modules/Animation/AnimationClip.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace
{
void RegisterNameConversions()
{
    RegisterAllowNameConversion("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterAllowNameConversion("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The meta flag that the clip's stored switches carry in type trees.
constexpr TransferMetaFlags kMetaStoredFlag = 0x10;

void Widen(std::pair<float, float>& range, std::pair<float, float> keys)
{
    range.first = std::min(range.first, keys.first);
    range.second = std::max(range.second, keys.second);
}
} // namespace

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(AnimationClip, 74, kTypeNoFlags, &RegisterNameConversions, nullptr, nullptr)

AnimationClip::AnimationClip(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_RotationCurves(kMemAnimation), m_EulerCurves(kMemAnimation),
      m_PositionCurves(kMemAnimation), m_ScaleCurves(kMemAnimation), m_FloatCurves(kMemAnimation),
      m_PPtrCurves(kMemAnimation), m_Events(kMemAnimation)
{
}

void AnimationClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_CachedRange = {kInfinity, -kInfinity};
}

void AnimationClip::Reset()
{
    Super::Reset();
    m_WrapMode = 0;
}

std::pair<float, float> AnimationClip::GetRange() const
{
    if (m_CachedRange.first != kInfinity || m_CachedRange.second != -kInfinity)
        return m_CachedRange;
    // A legacy clip, and any clip without a sampled data block, starts from an empty range.
    std::pair<float, float> range{kInfinity, -kInfinity};
    for (const QuaternionCurve& curve : m_RotationCurves)
        Widen(range, curve.curve.GetRange());
    for (const dynamic_array<Vector3Curve>* curves : {&m_EulerCurves, &m_PositionCurves, &m_ScaleCurves})
        for (const Vector3Curve& curve : *curves)
            Widen(range, curve.curve.GetRange());
    for (const FloatCurve& curve : m_FloatCurves)
        Widen(range, curve.curve.GetRange());
    // An object reference holds its last value for one sample.
    for (const PPtrCurve& curve : m_PPtrCurves)
        if (!curve.curve.empty())
            Widen(range, {curve.curve.front().time, curve.curve.back().time + 1.0f / m_SampleRate});
    if (!m_Events.empty())
    {
        if (std::isfinite(m_Events.front().time))
            range.first = std::min(range.first, m_Events.front().time);
        if (std::isfinite(m_Events.back().time))
            range.second = std::max(range.second, m_Events.back().time);
    }
    if (range.first == kInfinity && range.second == -kInfinity)
        range = {0.0f, 1.0f};
    m_CachedRange = range;
    return range;
}

void AnimationClip::AddRotationCurve(const AnimationCurveQuat& curve, const char* path)
{
    QuaternionCurve& added = m_RotationCurves.emplace_back();
    added.curve = curve;
    added.path = path;
}

void AnimationClip::AddPositionCurve(const AnimationCurveVec3& curve, const char* path)
{
    Vector3Curve& added = m_PositionCurves.emplace_back();
    added.curve = curve;
    added.path = path;
}

void AnimationClip::AddScaleCurve(const AnimationCurveVec3& curve, const char* path)
{
    Vector3Curve& added = m_ScaleCurves.emplace_back();
    added.curve = curve;
    added.path = path;
}

void AnimationClip::AddFloatCurve(const AnimationCurve& curve, const char* path, const RuntimeType* type,
                                  const char* attribute)
{
    FloatCurve& added = m_FloatCurves.emplace_back();
    added.curve = curve;
    added.path = path;
    added.classID = type;
    added.attribute = attribute;
}

void AnimationClip::AddPPtrCurve(const dynamic_array<PPtrKeyframe>& keys, const char* path, const RuntimeType* type,
                                 const char* attribute)
{
    PPtrCurve& added = m_PPtrCurves.emplace_back();
    added.curve.assign(keys.begin(), keys.end());
    added.path = path;
    added.classID = type;
    added.attribute = attribute;
}

void AnimationClip::CompressRotationCurves(dynamic_array<CompressedAnimationCurve>& compressed) const
{
    compressed.resize(m_RotationCurves.size());
    bool warned = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const AnimationCurveQuat& curve = m_RotationCurves[i].curve;
        if (!warned && curve.GetKeyCount() > 0 && curve.GetKey(0).time < -0.00001f)
        {
            warned = true;
            DebugStringToFile(Format("Animation Clip %s contains negative time keys. This may cause your animation to "
                                     "look wrong, as negative time keys are not supported in compressed animation "
                                     "clips!",
                                     GetName())
                                  .c_str(),
                              __FILE__, __LINE__, kLogModeLog, GetInstanceID());
        }
        compressed[i].CompressQuaternionCurve(m_RotationCurves[i]);
    }
}

void AnimationClip::DecompressRotationCurves(const dynamic_array<CompressedAnimationCurve>& compressed)
{
    m_RotationCurves.resize(compressed.size());
    for (size_t i = 0; i < compressed.size(); ++i)
    {
        const CompressedAnimationCurve& record = compressed[i];
        // Every key stores 32 bits of value and at most eight slopes: counts beyond what the stored values
        // cover are damaged data, and unpacking them would allocate for keys that are not there.
        const uint64_t keys = record.m_Times.GetItemCount();
        if (!record.m_Values.CoversItems(0, keys) || record.m_Slopes.GetItemCount() > keys * 8)
        {
            m_RotationCurves[i] = QuaternionCurve();
            m_RotationCurves[i].path = record.m_Path;
            continue;
        }
        record.DecompressQuaternionCurve(m_RotationCurves[i]);
    }
}

template <class TransferFunction> void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    // Neither form holds an object reference.
    if (transfer.IsRemapPPtrTransfer())
        return;
    dynamic_array<QuaternionCurve> dropped(kMemTempAlloc);
    transfer.Transfer(m_Compressed ? dropped : m_RotationCurves, "m_RotationCurves", MetaHideInEditor);
    transfer.Align();
    if (m_Compressed && (transfer.GetFlags() & kTransferWithoutCompressedRotations) != 0)
        return;
    dynamic_array<CompressedAnimationCurve> compressed(kMemTempAlloc);
    if (m_Compressed && transfer.IsWriting())
        CompressRotationCurves(compressed);
    transfer.Transfer(compressed, "m_CompressedRotationCurves", MetaHideInEditor);
    // Data that lacks the compressed curves leaves the clip's rotation curves as they are.
    bool stored = true;
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        stored = transfer.DidReadLastProperty();
    transfer.Align();
    if (m_Compressed && transfer.IsReading() && stored)
        DecompressRotationCurves(compressed);
}

template <class TransferFunction> void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    transfer.Transfer(m_Legacy, "m_Legacy");
    transfer.Transfer(m_Compressed, "m_Compressed", kMetaStoredFlag);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kMetaStoredFlag);
    transfer.Align();
    TransferRotationCurves(transfer);
    transfer.Transfer(m_EulerCurves, "m_EulerCurves", MetaHideInEditor);
    transfer.Align();
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", MetaHideInEditor);
    transfer.Align();
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", MetaHideInEditor);
    transfer.Align();
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", MetaHideInEditor);
    transfer.Align();
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", MetaHideInEditor);
    transfer.Align();
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    int32_t wrapMode = m_WrapMode;
    transfer.Transfer(wrapMode, "m_WrapMode");
    m_WrapMode = wrapMode;
    transfer.Transfer(m_Bounds, "m_Bounds");
    // Before version 6 the kind of clip was a number of its own; 1 was the legacy kind.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        if (transfer.IsVersionAtMost(5))
        {
            int32_t animationType = 1;
            transfer.Transfer(animationType, "m_AnimationType");
            m_Legacy = animationType == 1;
        }
    transfer.Transfer(m_HasGenericRootTransform, "m_HasGenericRootTransform", kMetaStoredFlag);
    transfer.Transfer(m_HasMotionFloatCurves, "m_HasMotionFloatCurves", kMetaStoredFlag);
    transfer.Align();
    transfer.Transfer(m_Events, "m_Events", MetaHideInEditor);
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(AnimationClip)
