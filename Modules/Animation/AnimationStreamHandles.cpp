/*
 * Keeps animated values in tables that callers address by index: handles that stand for slots of a
 * set binding, and transforms and properties bound straight to scene objects. A handle begins as a
 * mere description; GetHandlesClip turns the descriptions into a clip, and ResolveHandles looks up
 * each slot in the bindings it is given. Transforms and properties are bound when added and again
 * by Rebind, and the Refresh methods read them. OnObjectEvent blanks the records of an object
 * about to be destroyed without erasing them, so the other indices hold.
 */
#include "Modules/Animation/AnimationStreamHandles.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/ControllerBindings.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
namespace streamhandles
{
// DontSave and not editable: the clip lives and dies with its table.
constexpr uint32_t kHandlesClipHideFlags = 61;

// Paths of this form skip the skeleton lookup in ResolveHandle and do not count in
// NeedsHandlesClip.
bool StartsWithParenthesis(const core::string& path)
{
    return !path.empty() && path[0] == '(';
}

const kestrane::Skeleton* SkeletonOf(const kestrane::AvatarConstant* avatar)
{
    return avatar != nullptr && !avatar->m_AvatarSkeleton.IsNull() ? avatar->m_AvatarSkeleton.Get() : nullptr;
}

// The first binding with the path hash and attribute, or -1.
int32_t FindBinding(const GenericBinding* bindings, uint64_t count, const GenericBinding& wanted)
{
    for (uint64_t i = 0; i < count; ++i)
        if (bindings[i].path == wanted.path && bindings[i].attribute == wanted.attribute)
            return int32_t(i);
    return -1;
}

// A component is represented by its GameObject; another object, or null, comes back unchanged.
Object* NotificationTargetOf(Object* target)
{
    if (Component* component = dynamic_cast<Component*>(target))
        return component->GetGameObjectPtr();
    return target;
}

// The transform at or below root whose path from it ("a/b", "" for root) hashes to pathHash.
Transform* FindByPathHash(Transform& root, Transform& at, uint32_t pathHash)
{
    // The search is depth first, so the first match in child order wins. Each visited transform
    // builds and hashes its whole path, and a miss costs a walk of the full hierarchy.
    const core::string path = at.CalculateTransformPath(&root);
    if (Crc32Compute(path.c_str(), path.size()) == pathHash)
        return &at;
    for (Transform* child : at.GetChildrenInternal())
        if (child != nullptr)
            if (Transform* found = FindByPathHash(root, *child, pathHash))
                return found;
    return nullptr;
}

// The two values have to differ: a set binding keeps transform values that stay the same in every
// clip as constants, and a handle on such a value would have no slot.
AnimationCurveVec3 TwoKeys(const Vector3f& from, const Vector3f& to)
{
    AnimationCurveVec3 curve;
    curve.AddKey(KeyframeVec3(0.0f, from));
    curve.AddKey(KeyframeVec3(1.0f, to));
    return curve;
}
} // namespace streamhandles
} // namespace

bool AnimationStreamHandle::IsTransformHandle() const
{
    return binding.typeID == TypeOf<Transform>()->GetPersistentTypeID();
}

AnimationStreamHandles::~AnimationStreamHandles()
{
    Teardown();
}

// The handle is looked up only by a later ResolveHandles, and the next GetHandlesClip refills the
// clip. Handles are only appended, and Teardown keeps them, so the returned index stays valid.
int32_t AnimationStreamHandles::AddHandle(const AnimationStreamHandle& handle)
{
    m_Handles.push_back(handle);
    m_ClipOutOfDate = 1;
    return int32_t(m_Handles.size()) - 1;
}

int32_t AnimationStreamHandles::AddTransform(Transform* transform)
{
    StreamBoundTransform record;
    record.transform = transform;
    // A null transform still takes an entry, so the caller gets an index in either case.
    if (transform != nullptr)
    {
        record.access = transform->GetTransformAccess();
        Listen(transform);
    }
    m_Transforms.push_back(record);
    return int32_t(m_Transforms.size()) - 1;
}

int32_t AnimationStreamHandles::AddProperty(const GenericBinding& binding, Transform& root)
{
    StreamBoundProperty record;
    record.binding = binding;
    m_Properties.push_back(record);
    BindProperty(m_Properties.back(), root);
    return int32_t(m_Properties.size()) - 1;
}

// Finds the transform by path hash under the root, lets the binding cache resolve the property on
// it, then listens to the objects involved. Without a transform or a cache the curve stays empty.
// The record's earlier objects have to be unlistened before the call, as Rebind does, because
// their pointers are overwritten here.
void AnimationStreamHandles::BindProperty(StreamBoundProperty& record, Transform& root)
{
    record.bound = BoundCurve();
    record.boundOn = streamhandles::FindByPathHash(root, root, record.binding.path);
    GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache();
    if (cache != nullptr && record.boundOn != nullptr)
    {
        if (record.binding.isPPtrCurve != 0)
            cache->BindPPtrGeneric(record.binding, *record.boundOn, record.bound);
        else
            cache->BindGeneric(record.binding, *record.boundOn, record.bound);
    }
    record.notificationTarget = streamhandles::NotificationTargetOf(record.bound.targetObject);
    Listen(record.boundOn);
    Listen(record.bound.targetObject);
    Listen(record.notificationTarget);
}

void AnimationStreamHandles::ResolveHandles(const StreamHandleBindings& constant)
{
    for (AnimationStreamHandle& handle : m_Handles)
    {
        // Reset first, so a handle that fails to resolve holds -1 and not an index into an earlier
        // set.
        handle.boundIndex = -1;
        ResolveHandle(handle, constant);
    }
}

// Works in two stages: the path has to name a skeleton node, then the binding has to have a slot.
// An unknown path, a missing avatar and an unsupported transform attribute are logged; a missing
// set or slot just leaves boundIndex at -1.
void AnimationStreamHandles::ResolveHandle(AnimationStreamHandle& handle, const StreamHandleBindings& constant) const
{
    using namespace streamhandles;
    handle.skeletonIndex = -1;
    const kestrane::Skeleton* skeleton = SkeletonOf(constant.avatar);
    const bool transform = handle.IsTransformHandle();
    if (!StartsWithParenthesis(handle.path))
    {
        if (skeleton != nullptr)
        {
            handle.skeletonIndex = kestrane::FindSkeletonNode(skeleton, handle.binding.path);
            if (handle.skeletonIndex < 0)
            {
                ErrorStringObject(Format("Could not resolve '%s' because it is not a child Transform in the Animator "
                                         "hierarchy.",
                                         handle.path.c_str())
                                      .c_str(),
                                  constant.contextInstanceID);
                return;
            }
        }
        else if (transform || handle.binding.path != 0)
        {
            // A property handle with path hash 0 does not come here: its slot lookup uses no
            // skeleton node, so it can go on without an avatar.
            ErrorStringObject(Format("Could not resolve '%s' because the avatar is invalid. Please assign a valid "
                                     "Avatar or create one with AvatarBuilder.",
                                     handle.path.c_str())
                                  .c_str(),
                              constant.contextInstanceID);
            return;
        }
    }
    if (transform)
    {
        const NodeValueIndex* nodes = constant.bindings != nullptr && constant.bindings->values != nullptr
                                          ? constant.bindings->values->nodeIndices
                                          : nullptr;
        const uint32_t attribute = handle.binding.attribute;
        if (attribute < kBindTransformPosition || attribute > kBindTransformEuler)
        {
            ErrorStringObject(
                Format("Could not resolve '%s' for property %s", handle.path.c_str(), handle.propertyName.c_str())
                    .c_str(),
                constant.contextInstanceID);
            return;
        }
        // A transform path that starts with a parenthesis has no node and ends here, unresolved
        // and without a message.
        if (nodes == nullptr || handle.skeletonIndex < 0)
            return;
        const NodeValueIndex& node = nodes[handle.skeletonIndex];
        // Past the range check, what is neither position nor scale is rotation or Euler, and the
        // two share the node's rotation slot.
        handle.boundIndex = attribute == kBindTransformPosition ? node.m_PositionIndex
                            : attribute == kBindTransformScale  ? node.m_ScaleIndex
                                                                : node.m_RotationIndex;
        return;
    }
    const AnimationSetBindings* set = constant.set;
    if (set == nullptr)
        return;
    switch (handle.kind)
    {
    // Bool, active and int values are looked up among the floats. boundIndex counts within the one
    // array searched, so it has a meaning only together with the kind.
    case kBindFloat:
    case kBindBool:
    case kBindGameObjectActive:
    case kBindInt:
        handle.boundIndex = FindBinding(set->floatBindings, set->floatBindingCount, handle.binding);
        break;
    case kBindScriptObjectReference:
        handle.boundIndex = FindBinding(set->pptrBindings, set->pptrBindingCount, handle.binding);
        break;
    case kBindScriptEnum:
        handle.boundIndex = FindBinding(set->intBindings, set->intBindingCount, handle.binding);
        break;
    default:
        break;
    }
}

// True as soon as one transform handle names a path the skeleton lacks; without a skeleton, each
// transform handle with an ordinary path counts. Property handles never do.
bool AnimationStreamHandles::NeedsHandlesClip(const kestrane::Skeleton* skeleton) const
{
    using namespace streamhandles;
    for (const AnimationStreamHandle& handle : m_Handles)
        if (handle.IsTransformHandle() && !StartsWithParenthesis(handle.path) &&
            (skeleton == nullptr || kestrane::FindSkeletonNode(skeleton, handle.binding.path) < 0))
            return true;
    return false;
}

AnimationClip* AnimationStreamHandles::GetHandlesClip()
{
    // With no handles this returns the clip as it stands, which is null if none was built.
    if (m_Handles.empty() || m_ClipOutOfDate == 0)
        return m_Clip;
    // Created once and refilled later, so the pointer handed out stays the same until Teardown.
    if (m_Clip == nullptr)
    {
        m_Clip = CreateObjectFromCode<AnimationClip>();
        m_Clip->SetHideFlags(streamhandles::kHandlesClipHideFlags);
    }
    FillHandlesClip();
    m_ClipOutOfDate = 0;
    return m_Clip;
}

void AnimationStreamHandles::FillHandlesClip()
{
    using namespace streamhandles;
    // The clip is reused, so the curves of the previous fill have to go first.
    m_Clip->ClearCurves();
    for (const AnimationStreamHandle& handle : m_Handles)
    {
        const char* path = handle.path.c_str();
        if (handle.IsTransformHandle())
        {
            switch (handle.binding.attribute)
            {
            case kBindTransformPosition:
                m_Clip->AddPositionCurve(TwoKeys(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), path);
                break;
            case kBindTransformRotation:
            {
                AnimationCurveQuat curve;
                curve.AddKey(KeyframeQuat(0.0f, Quaternionf(0, 0, 0, 1)));
                curve.AddKey(KeyframeQuat(1.0f, Quaternionf(1, 1, 1, 1)));
                m_Clip->AddRotationCurve(curve, path);
                break;
            }
            case kBindTransformScale:
                m_Clip->AddScaleCurve(TwoKeys(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), path);
                break;
            default:
                break;
            }
            continue;
        }
        const RuntimeType* type = TypeManager::Get().FindTypeByClassID(handle.binding.typeID);
        const PPtr<MonoScript> script = PPtr<MonoScript>::FromInstanceID(handle.binding.script);
        switch (handle.kind)
        {
        // Enums get a float curve here too, although ResolveHandle looks for them among the
        // integer bindings.
        case kBindFloat:
        case kBindBool:
        case kBindGameObjectActive:
        case kBindInt:
        case kBindScriptEnum:
        {
            AnimationCurve curve;
            curve.AddKey(Keyframe(0.0f, 0.0f));
            curve.AddKey(Keyframe(1.0f, 1.0f));
            m_Clip->AddFloatCurve(curve, path, type, handle.propertyName.c_str(), script);
            break;
        }
        case kBindScriptObjectReference:
        {
            dynamic_array<PPtrKeyframe> keys(kMemTempAlloc);
            // Both keys keep their initial object, and only the second is given a time. Unlike
            // transform values, object references need no change between the keys to get a slot.
            keys.resize_initialized(2);
            keys[1].time = 1.0f;
            m_Clip->AddPPtrCurve(keys, path, type, handle.propertyName.c_str(), script);
            break;
        }
        default:
            break;
        }
    }
    m_Clip->EnsureMuscleClip();
}

void AnimationStreamHandles::RefreshTransforms()
{
    for (StreamBoundTransform& record : m_Transforms)
        record.access = record.transform != nullptr ? record.transform->GetTransformAccess() : TransformAccess::Null();
}

void AnimationStreamHandles::RefreshProperties()
{
    for (StreamBoundProperty& record : m_Properties)
    {
        if (record.bound.bindType <= 4)
            continue;
        if (record.binding.isPPtrCurve != 0)
            record.objectValue = GetBoundCurvePPtrValue(record.bound);
        else
            record.value = GetBoundCurveFloatValue(record.bound);
    }
}

// Looks up the handles again, renews the transform accesses and binds the properties under the new
// root. Values read earlier stay in the records until the next RefreshProperties.
void AnimationStreamHandles::Rebind(const StreamHandleBindings& constant)
{
    ResolveHandles(constant);
    RefreshTransforms();
    for (StreamBoundProperty& record : m_Properties)
    {
        Unlisten(record.boundOn);
        Unlisten(record.bound.targetObject);
        Unlisten(record.notificationTarget);
        record.notificationTarget = nullptr;
        if (constant.root != nullptr)
            BindProperty(record, *constant.root);
        else
        {
            // Without a root there is nothing to search, so the record is emptied but keeps its
            // index.
            record.bound = BoundCurve();
            record.boundOn = nullptr;
        }
    }
}

// The callbacks carry a raw pointer to this table, so they are removed while the records still
// name the objects. The destructor calls this as well; after an earlier call it finds empty lists
// and no clip.
void AnimationStreamHandles::Teardown()
{
    for (StreamBoundTransform& record : m_Transforms)
        Unlisten(record.transform);
    for (StreamBoundProperty& record : m_Properties)
    {
        Unlisten(record.boundOn);
        Unlisten(record.bound.targetObject);
        Unlisten(record.notificationTarget);
    }
    m_Transforms.clear_dealloc();
    m_Properties.clear_dealloc();
    if (m_Clip != nullptr)
        DestroyObjectHighLevel(m_Clip);
    m_Clip = nullptr;
    // The handles themselves remain, so the next GetHandlesClip has to build a new clip for them.
    m_ClipOutOfDate = m_Handles.empty() ? 0 : 1;
}

// One object can stand in several records, or in several fields of one; the test keeps it to a
// single registration.
void AnimationStreamHandles::Listen(Object* object)
{
    if (object != nullptr && !Object::HasEvent(object, &AnimationStreamHandles::OnObjectEvent, this))
        Object::AddEvent(object, &AnimationStreamHandles::OnObjectEvent, this);
}

void AnimationStreamHandles::Unlisten(Object* object)
{
    if (object != nullptr && Object::HasEvent(object, &AnimationStreamHandles::OnObjectEvent, this))
        Object::RemoveEvent(object, &AnimationStreamHandles::OnObjectEvent, this);
}

// The table comes in as the user data. All records are walked, since the sender may stand in more
// than one.
void AnimationStreamHandles::OnObjectEvent(void* userData, Object* sender, int eventKind)
{
    if (eventKind != kObjectWillDestroyEvent)
        return;
    AnimationStreamHandles& table = *static_cast<AnimationStreamHandles*>(userData);
    for (StreamBoundTransform& record : table.m_Transforms)
        if (record.transform == sender)
            record = StreamBoundTransform();
    for (StreamBoundProperty& record : table.m_Properties)
    {
        if (record.boundOn == sender)
            record.boundOn = nullptr;
        // A destroyed target is never written again.
        if (record.bound.targetObject == sender)
            record.bound = BoundCurve();
        // When the notification target goes, the values last read are cleared too; losing only the
        // curve's own target keeps them.
        if (record.notificationTarget == sender)
        {
            record.bound = BoundCurve();
            record.notificationTarget = nullptr;
            record.value = 0.0f;
            record.objectValue = kInstanceIDNone;
        }
    }
}
