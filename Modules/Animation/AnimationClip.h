#pragma once
// The animation asset in its legacy form: the authored curves (rotation, Euler, position, scale, float and
// object-reference curves), the events, the sample rate, the wrap mode and the bounds. Its time range comes
// from the keys of its curves and the times of its events. The engine builds no sampled data block from the
// curves, so a clip stores and answers only what its curves hold.

#include "Modules/Animation/QuaternionCurve.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <type_traits>
#include <utility>

class MonoScript;

// Stored as "m_Path", the three packed vectors and the two infinities.
template <> struct SerializeTraits<CompressedAnimationCurve>
{
    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template <class TransferFunction> static void Transfer(CompressedAnimationCurve& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Path, "m_Path");
        transfer.Transfer(data.m_Times, "m_Times");
        transfer.Transfer(data.m_Values, "m_Values");
        transfer.Transfer(data.m_Slopes, "m_Slopes");
        transfer.Transfer(data.m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(data.m_PostInfinity, "m_PostInfinity");
    }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
};

const RuntimeType* FindTypeByPersistentID(int32_t persistentTypeID);

// Stored as the persistent class ID ("Type*"); -1 for none, and an ID the registry does not know reads as its
// placeholder record.
template <class TransferFunction> void TransferCurveClass(const RuntimeType*& type, TransferFunction& transfer)
{
    int32_t id = transfer.IsReading() || type == nullptr ? -1 : type->GetPersistentTypeID();
    transfer.TransferWithTypeString(id, "classID", "Type*");
    if (transfer.IsReading())
        type = FindTypeByPersistentID(id);
}

struct PPtrKeyframe
{
    float time = 0.0f;
    PPtr<Object> value;

    static const char* GetTypeString() { return "PPtrKeyframe"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
    }
};

// The keys of a property of a component (its class and, for a script, the script) at the path.
template <class Keys> struct PropertyCurve
{
    core::string path;
    core::string attribute;
    const RuntimeType* classID = nullptr;
    PPtr<MonoScript> script;
    Keys curve;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        if constexpr (!std::is_same_v<Keys, AnimationCurve>)
            transfer.Align();
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(path, "path");
        TransferCurveClass(classID, transfer);
        transfer.Transfer(script, "script");
    }
};

// Float values of a property.
struct FloatCurve : PropertyCurve<AnimationCurve>
{
    static const char* GetTypeString() { return "FloatCurve"; }
};

// Object references switched at key times (a sprite, a material).
struct PPtrCurve : PropertyCurve<dynamic_array<PPtrKeyframe>>
{
    // Not an aggregate: a new record's key array is made by its own constructor.
    PPtrCurve() = default;
    static const char* GetTypeString() { return "PPtrCurve"; }
};

// A function the clip calls on its object at a time.
struct AnimationEvent
{
    float time = 0.0f;
    core::string functionName;
    core::string data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(data, "data");
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};

class AnimationClip : public NamedObject
{
    ZORVA_DECLARE_OBJECT(AnimationClip, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    // The transfer flag under which a compressed clip carries no compressed rotation curves in any pass.
    static constexpr uint32_t kTransferWithoutCompressedRotations = 1u << 25;

    AnimationClip(MemLabelId label, ObjectCreationMode mode);

    // Forgets the cached time range: it is taken from the curves again on the next query.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    // First and last key times over every curve, widened by the events; an object-reference curve lasts one
    // sample past its last key. (0, 1) for a clip with neither keys nor events. Cached until the next load.
    std::pair<float, float> GetRange() const;
    // The script property "length": the end of the range.
    float GetRangeEnd() const { return GetRange().second; }

    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    bool IsLegacy() const { return m_Legacy; }
    void SetLegacy(bool legacy) { m_Legacy = legacy; }
    bool IsCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }

    // Appended curves keep their order; the cached range stays until AwakeFromLoad.
    void AddRotationCurve(const AnimationCurveQuat& curve, const char* path);
    void AddPositionCurve(const AnimationCurveVec3& curve, const char* path);
    void AddScaleCurve(const AnimationCurveVec3& curve, const char* path);
    void AddFloatCurve(const AnimationCurve& curve, const char* path, const RuntimeType* type, const char* attribute);
    void AddPPtrCurve(const dynamic_array<PPtrKeyframe>& keys, const char* path, const RuntimeType* type,
                      const char* attribute);
    void AddEvent(const AnimationEvent& event) { m_Events.push_back(event); }

    const dynamic_array<QuaternionCurve>& GetRotationCurves() const { return m_RotationCurves; }
    const dynamic_array<Vector3Curve>& GetEulerCurves() const { return m_EulerCurves; }
    const dynamic_array<Vector3Curve>& GetPositionCurves() const { return m_PositionCurves; }
    const dynamic_array<Vector3Curve>& GetScaleCurves() const { return m_ScaleCurves; }
    const dynamic_array<FloatCurve>& GetFloatCurves() const { return m_FloatCurves; }
    const dynamic_array<PPtrCurve>& GetPPtrCurves() const { return m_PPtrCurves; }
    const dynamic_array<AnimationEvent>& GetEvents() const { return m_Events; }

private:
    template <class TransferFunction> void TransferRotationCurves(TransferFunction& transfer);
    void CompressRotationCurves(dynamic_array<CompressedAnimationCurve>& compressed) const;
    void DecompressRotationCurves(const dynamic_array<CompressedAnimationCurve>& compressed);

    float m_SampleRate = 60.0f;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int32_t m_WrapMode = 0;
    dynamic_array<QuaternionCurve> m_RotationCurves;
    dynamic_array<Vector3Curve> m_EulerCurves;
    dynamic_array<Vector3Curve> m_PositionCurves;
    dynamic_array<Vector3Curve> m_ScaleCurves;
    dynamic_array<FloatCurve> m_FloatCurves;
    dynamic_array<PPtrCurve> m_PPtrCurves;
    dynamic_array<AnimationEvent> m_Events;
    bool m_Legacy = false;
    bool m_HasGenericRootTransform = false;
    bool m_HasMotionFloatCurves = false;
    // (+infinity, -infinity) marks a range not taken yet.
    mutable std::pair<float, float> m_CachedRange{0.0f, 0.0f};
    AABB m_Bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
};
