#pragma once
// The animation asset: the authored curves (rotation, Euler, position, scale, float and object-reference
// curves), the events, the sample rate, the wrap mode, the bounds and, unless it is a legacy clip, the sampled
// data block that the animation runtime reads in place, with the bindings of its generic curves. The block
// lives in the clip's own chained allocator; it is loaded with the clip or built from the curves on demand.

#include "Modules/Animation/AnimationEvent.h"
#include "Modules/Animation/Motion.h"
#include "Modules/Animation/QuaternionCurve.h"
#include "Modules/Animation/kestrane/memory/ChainedAllocator.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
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
class Component;
class KestraneClipBuilder;
namespace kestrane
{
struct ClipMuscleConstant;
}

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

// Stored as "path", "attribute", "script", "typeID", "customType", "isPPtrCurve" (version 2); version 1 kept
// the class as "classID".
template <> struct SerializeTraits<GenericBinding>
{
    static const char* GetTypeString() { return "GenericBinding"; }
    template <class TransferFunction> static void Transfer(GenericBinding& data, TransferFunction& transfer);
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = true;
};

// Which property each generic curve of the data block drives, in the block's curve order, and the objects
// that object-reference curves index.
struct AnimationClipBindingConstant
{
    dynamic_array<GenericBinding> genericBindings{kMemDynamicArray};
    dynamic_array<PPtr<Object>> pptrCurveMapping{kMemDynamicArray};

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(genericBindings, "genericBindings");
        transfer.Align();
        transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
        transfer.Align();
    }
};

// Copied into the data block when it is built; the player never stores it.
struct AnimationClipSettings
{
    PPtr<AnimationClip> additiveReferencePoseClip;
    float additiveReferencePoseTime = 0.0f;
    float startTime = 0.0f;
    float stopTime = 1.0f;
    float orientationOffsetY = 0.0f;
    float level = 0.0f;
    float cycleOffset = 0.0f;
    bool hasAdditiveReferencePose = false;
    bool loopTime = false;
    bool loopBlend = false;
    bool loopBlendOrientation = false;
    bool loopBlendPositionY = false;
    bool loopBlendPositionXZ = false;
    bool keepOriginalOrientation = false;
    bool keepOriginalPositionY = true;
    bool keepOriginalPositionXZ = false;
    bool heightFromFeet = false;
    bool mirror = false;
};

// A node of the legacy component that plays a clip; the clip keeps its users in a ring headed by its list.
struct AnimationClipUser
{
    AnimationClipUser* previous = nullptr;
    AnimationClipUser* next = nullptr;
    bool IsLinked() const { return next != nullptr; }
};
struct AnimationClipUserList
{
    AnimationClipUser head;
    AnimationClipUserList() { head.previous = head.next = &head; }
    ~AnimationClipUserList() { Clear(); }
    AnimationClipUserList(const AnimationClipUserList&) = delete;
    AnimationClipUserList& operator=(const AnimationClipUserList&) = delete;
    bool IsEmpty() const { return head.next == &head; }
    void Add(AnimationClipUser& user);
    static void Remove(AnimationClipUser& user);
    // Both links of every node become null.
    void Clear();
};

// Installed by the legacy animation component: told of a clip that loaded or changed, and of a clip going
// away (null, with that clip's users).
using AnimationClipChangedCallback = void (*)(AnimationClip* clip, AnimationClipUserList& users);
void SetClipChangedCallback(AnimationClipChangedCallback callback);

// What an Animator hands to a clip whose events it fires for one frame.
struct AnimationEventFiring
{
    float time = 0.0f;
    float previousTime = 0.0f;
    const AnimatorStateInfo* stateInfo = nullptr;
    const AnimatorClipInfo* clipInfo = nullptr;
    float speed = 1.0f;
    // Events at time 0 fire again where a loop starts over.
    bool fireLoopStartEvents = false;
};

class AnimationClip : public Motion
{
    ZORVA_DECLARE_OBJECT(AnimationClip, Motion)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    // The transfer flag under which a compressed clip carries no compressed rotation curves in any pass.
    static constexpr uint32_t kTransferWithoutCompressedRotations = 1u << 25;

    AnimationClip(MemLabelId label, ObjectCreationMode mode);
    ~AnimationClip() override;

    // Users hear "OnDidModifyMotion"; the time range is taken again on the next query.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PrepareDestroy() override;
    void Reset() override;
    void SetName(const char* name) override;

    // The data block's start and stop times (legacy clips and clips without one start empty), widened by the
    // key times of every curve and the events; an object-reference curve lasts one sample past its last key.
    // (0, 1) when nothing is left. Cached until the next load or change.
    std::pair<float, float> GetRange() const;
    // The script property "length": the end of the range.
    float GetRangeEnd() const { return GetRange().second; }

    // Motion queries: neutral values without a data block.
    float GetLength() override;
    float GetAverageAngularSpeed() override;
    Vector3f GetAverageSpeed() override;
    float GetApparentSpeed() override;
    bool IsHumanMotion() override;
    bool IsLooping() override;
    dynamic_array<PPtr<AnimationClip>> GetAnimationClips() override;
    bool IsLegacy() override { return m_Legacy; }
    bool IsLegacy() const { return m_Legacy; }

    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    void SetLegacy(bool legacy) { m_Legacy = legacy; }
    bool IsCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    bool GetUseHighQualityCurve() const { return m_UseHighQualityCurve; }
    void SetUseHighQualityCurve(bool highQuality) { m_UseHighQualityCurve = highQuality; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }
    const AnimationClipSettings& GetSettings() const { return m_Settings; }
    void SetSettings(const AnimationClipSettings& settings) { m_Settings = settings; }
    bool HasGenericRootTransform() const { return m_HasGenericRootTransform; }
    bool HasMotionFloatCurves() const { return m_HasMotionFloatCurves; }

    // Appended curves keep their order; neither notifies nor rebuilds (callers clear the data and ensure it).
    void AddRotationCurve(const AnimationCurveQuat& curve, const char* path);
    void AddEulerCurve(const AnimationCurveVec3& curve, const char* path);
    void AddPositionCurve(const AnimationCurveVec3& curve, const char* path);
    void AddScaleCurve(const AnimationCurveVec3& curve, const char* path);
    void AddFloatCurve(const AnimationCurve& curve, const char* path, const RuntimeType* type, const char* attribute,
                       PPtr<MonoScript> script = PPtr<MonoScript>());
    void AddPPtrCurve(const dynamic_array<PPtrKeyframe>& keys, const char* path, const RuntimeType* type,
                      const char* attribute, PPtr<MonoScript> script = PPtr<MonoScript>());
    void AddEvent(const AnimationEvent& event) { m_Events.push_back(event); }

    const dynamic_array<QuaternionCurve>& GetRotationCurves() const { return m_RotationCurves; }
    const dynamic_array<Vector3Curve>& GetEulerCurves() const { return m_EulerCurves; }
    const dynamic_array<Vector3Curve>& GetPositionCurves() const { return m_PositionCurves; }
    const dynamic_array<Vector3Curve>& GetScaleCurves() const { return m_ScaleCurves; }
    const dynamic_array<FloatCurve>& GetFloatCurves() const { return m_FloatCurves; }
    const dynamic_array<PPtrCurve>& GetPPtrCurves() const { return m_PPtrCurves; }
    const dynamic_array<AnimationEvent>& GetEvents() const { return m_Events; }

    // The data block when it carries data (a size of 0 means it does not), else null.
    kestrane::ClipMuscleConstant* GetMuscleClip() const
    {
        return m_MuscleClip != nullptr && m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
    }
    bool HasMuscleClip() const { return GetMuscleClip() != nullptr; }
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    const AnimationClipBindingConstant& GetBindingConstant() const { return m_ClipBindingConstant; }
    const kestrane::memory::ChainedAllocator& GetClipAllocator() const { return m_ClipAllocator; }
    // Builds the data block when there is none.
    void EnsureMuscleClip();
    // Forgets the data block (its callback links hear 0 first) and the bindings.
    void ClearClipData();
    // Empties the curves and the data, then tells users and the legacy component.
    void ClearCurves();

    // Fires the events that the time moved over this frame, on the game object of the target.
    void FireAnimationEvents(AnimationEventFiring& firing, Component& target);

    AnimationClipUserList& GetClipUsers() { return m_ClipUsers; }

private:
    friend void BuildMuscleClip(AnimationClip& clip);
    friend bool FillClipBuilder(AnimationClip& clip, KestraneClipBuilder& builder);
    template <class TransferFunction> void TransferRotationCurves(TransferFunction& transfer);
    void CompressRotationCurves(dynamic_array<CompressedAnimationCurve>& compressed) const;
    void DecompressRotationCurves(const dynamic_array<CompressedAnimationCurve>& compressed);
    void RenameMotionCurvesToRoot();
    void CallClipChanged(AnimationClip* clip);

    kestrane::memory::ChainedAllocator m_ClipAllocator;
    AnimationClipUserList m_ClipUsers;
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
    AnimationClipSettings m_Settings;
    bool m_HasGenericRootTransform = false;
    bool m_HasMotionFloatCurves = false;
    kestrane::ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
    AnimationClipBindingConstant m_ClipBindingConstant;
    // (+infinity, -infinity) marks a range not taken yet.
    mutable std::pair<float, float> m_CachedRange{0.0f, 0.0f};
    AABB m_Bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
};

// An event that a move from the previous to the current time passed over, and the time it fell on.
struct PassedAnimationEvent
{
    uint32_t index;
    float time;
};
// Looping clips of a length other than 0 repeat their events every length; events are taken as sorted.
void CollectPassedEvents(const dynamic_array<AnimationEvent>& events, float length, bool looping,
                         const AnimationEventFiring& firing, dynamic_array<PassedAnimationEvent>& passed);
