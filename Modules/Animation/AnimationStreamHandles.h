#pragma once
// An Animator's stream handles: named references to a transform or a component property below it, through
// which script-driven animation reads and writes the animation stream. Each handle resolves to the slot its
// value has in the Animator's binding (a skeleton node's position, rotation or scale, or a bound property);
// a clip of placeholder curves makes the binding include every handled value. The table also keeps the
// transforms and properties bound for the handles, follows their destruction and rebinds them.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AnimationClip;
class MonoScript;
class Transform;
struct AnimationSetBindings;
struct ControllerBindings;
namespace kestrane
{
struct AvatarConstant;
struct Skeleton;
} // namespace kestrane

// What handles resolve against: the Animator's avatar, set binding and bindings, and its transform.
struct StreamHandleBindings
{
    const kestrane::AvatarConstant* avatar = nullptr;
    const AnimationSetBindings* set = nullptr;
    const ControllerBindings* bindings = nullptr;
    Transform* root = nullptr;
    // The Animator, context of the messages.
    int32_t contextInstanceID = 0;
};

struct AnimationStreamHandle
{
    // The binding's type ID is the Transform's for a transform handle, whose attribute is 1 position,
    // 2 rotation, 3 scale or 4 rotation as Euler angles.
    GenericBinding binding;
    core::string path;
    core::string propertyName;
    // The bind type of a property handle (5, 6, 7, 9, 10 or 11); 0 for a transform handle.
    int32_t kind = 0;
    int32_t boundIndex = -1;
    int32_t skeletonIndex = -1;

    bool IsTransformHandle() const;
};

struct StreamBoundTransform
{
    Transform* transform = nullptr;
    TransformAccess access = TransformAccess::Null();
};

struct StreamBoundProperty
{
    GenericBinding binding;
    BoundCurve bound;
    // The transform at the binding's path, where it was bound.
    Transform* boundOn = nullptr;
    // Whose destruction resets the binding: the target's game object.
    Object* notificationTarget = nullptr;
    float value = 0.0f;
    InstanceID objectValue = kInstanceIDNone;
};

class AnimationStreamHandles
{
public:
    AnimationStreamHandles() = default;
    ~AnimationStreamHandles();
    AnimationStreamHandles(const AnimationStreamHandles&) = delete;
    AnimationStreamHandles& operator=(const AnimationStreamHandles&) = delete;

    // The script side's entries: a handle (its clip out of date), a transform or a property to keep bound.
    int32_t AddHandle(const AnimationStreamHandle& handle);
    int32_t AddTransform(Transform* transform);
    // Bound at the binding's path below root.
    int32_t AddProperty(const GenericBinding& binding, Transform& root);

    void ResolveHandles(const StreamHandleBindings& constant);
    void ResolveHandle(AnimationStreamHandle& handle, const StreamHandleBindings& constant) const;
    // Some transform handle outside the skeleton (or without one) that a path does not place otherwise.
    bool NeedsHandlesClip(const kestrane::Skeleton* skeleton) const;
    // The clip of placeholder curves, made or refilled when out of date; null without handles.
    AnimationClip* GetHandlesClip();
    void RefreshTransforms();
    void RefreshProperties();
    void Rebind(const StreamHandleBindings& constant);
    // Every notification dropped, the clip destroyed.
    void Teardown();

    const dynamic_array<AnimationStreamHandle>& GetHandles() const { return m_Handles; }
    const dynamic_array<StreamBoundTransform>& GetTransforms() const { return m_Transforms; }
    const dynamic_array<StreamBoundProperty>& GetProperties() const { return m_Properties; }
    bool IsClipOutOfDate() const { return m_ClipOutOfDate != 0; }
    void SetClipOutOfDate() { m_ClipOutOfDate = 1; }

private:
    static void OnObjectEvent(void* userData, Object* sender, int eventKind);
    void Listen(Object* object);
    void Unlisten(Object* object);
    void FillHandlesClip();
    void BindProperty(StreamBoundProperty& record, Transform& root);

    dynamic_array<AnimationStreamHandle> m_Handles{kMemAnimation};
    dynamic_array<StreamBoundTransform> m_Transforms{kMemAnimation};
    dynamic_array<StreamBoundProperty> m_Properties{kMemAnimation};
    AnimationClip* m_Clip = nullptr;
    uint8_t m_ClipOutOfDate = 0;
};
