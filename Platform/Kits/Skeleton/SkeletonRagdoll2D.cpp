/*
 * Builds a hinged set of 2D bodies from a skeleton's pose and feeds their motion back into its
 * bones. Apply creates one object per bone and fills m_Bodies in bone order, an order UpdateLocal
 * relies on to pair body i with bone i. UpdateLocal runs as a handler on the animation component,
 * after the animation has set the local values: it first undoes its own last output where nothing
 * new was keyed, then blends towards the bodies. m_Animated and m_Written carry that bookkeeping
 * between updates, and Remove uses them to hand the bones back.
 */
#include "Platform/Kits/Skeleton/SkeletonRagdoll2D.h"

#include "Platform/Kits/Skeleton/Skeleton.h"

#include "Runtime/Export/Time/TimeBindings.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Physics2D/Collider2D.h"
#include "ScriptAPI/Physics2D/Joint2D.h"
#include "ScriptAPI/Physics2D/Physics2D.h"
#include "ScriptAPI/Physics2D/Rigidbody2D.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Zorva::Kits::Skeletons
{
namespace
{
Tarvik::InternalCall<Time_get_deltaTime_Function> s_DeltaTime("ZorvaEngine.Time::get_deltaTime()");

// Degrees per radian: multiply to get degrees, divide to get radians back.
constexpr float kDegrees = 180.0f / float(M_PI);

// At t 0 the result is exactly `from`, so a mix of 0 writes the animated value back unchanged.
float Lerp(float from, float to, float t)
{
    return from + (to - from) * t;
}

// The body's place in the skeleton's space: its origin and the angle of its x axis.
struct Placed
{
    float x, y, angle;
};

// The angle is read off the body's x axis after it has been carried into the skeleton's space, so
// turning the skeleton's object does not count as turning a bone: with both object and body at 90
// degrees in the world, the angle is 0.
Placed InSkeletonSpace(ZorvaEngine::Transform* skeletonTransform, ZorvaEngine::Rigidbody2D* body)
{
    ZorvaEngine::Transform* transform = body->get_transform();
    const ZorvaEngine::Vector3 origin = skeletonTransform->InverseTransformPoint(transform->get_position());
    const ZorvaEngine::Vector3 axis =
        skeletonTransform->InverseTransformDirection(transform->TransformDirection(ZorvaEngine::Vector3(1, 0, 0)));
    return {origin.x, origin.y, std::atan2(axis.y, axis.x) * kDegrees};
}
} // namespace

// Looked up at each call and null when the object has no such component, which callers either
// check or turn into an exception.
SkeletonAnimation* SkeletonRagdoll2D::Animated()
{
    return GetComponent<SkeletonAnimation>();
}

void SkeletonRagdoll2D::Start()
{
    if (SkeletonAnimation* animated = Animated())
    {
        m_Handler = SkeletonAnimation::SkeletonHandler::Create(this, &SkeletonRagdoll2D::UpdateLocal);
        animated->add_UpdateLocal(m_Handler);
    }
}

// The container is not a child of this object, so it would outlive it unless destroyed here.
void SkeletonRagdoll2D::OnDestroy()
{
    if (m_Container != nullptr)
        ZorvaEngine::Object::Destroy(m_Container);
    m_Container = nullptr;
}

void SkeletonRagdoll2D::Apply()
{
    if (m_Container != nullptr)
        return;
    SkeletonAnimation* animated = Animated();
    // Ref raises when the component is missing; a component that has no skeleton yet is caught by
    // the next check. Both happen before any object is created, so a failed call leaves nothing
    // behind.
    Skeleton* skeleton = Tarvik::Ref<SkeletonAnimation>(animated)->get_Skeleton();
    if (skeleton == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>("the skeleton component has no skeleton");
    if (m_Handler == nullptr)
        Start();
    // The loop below reads world values (a, c and the world position), which must match the bones'
    // current local values.
    skeleton->UpdateWorldTransform();
    ZorvaEngine::Transform* skeletonTransform = get_transform();
    // The sign is dropped so that a mirrored skeleton still gives boxes of positive length.
    const float scale = std::abs(skeletonTransform->get_lossyScale().x);

    const std::string name(Tarvik::Utf8Text(get_gameObject()->get_name()).View());
    m_Container = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New((name + " Ragdoll").c_str()));
    m_Container->set_layer(colliderLayer);
    m_Bodies.clear();
    GcVector<ZorvaEngine::Collider2D*> colliders;
    for (Bone* bone : skeleton->bones)
    {
        auto* go = Tarvik::New<ZorvaEngine::GameObject>(bone->get_Name());
        go->set_layer(colliderLayer);
        ZorvaEngine::Transform* transform = go->get_transform();
        transform->SetParent(m_Container->get_transform());
        // (a, c) is the bone's x axis in the skeleton's space; taken to the world, its angle
        // becomes the body's rotation, so the box lies along the bone.
        const ZorvaEngine::Vector3 axis =
            skeletonTransform->TransformDirection(ZorvaEngine::Vector3(bone->a, bone->c, 0));
        transform->SetPositionAndRotation(bone->GetWorldPosition(skeletonTransform),
                                          ZorvaEngine::Quaternion::Euler(0, 0, std::atan2(axis.y, axis.x) * kDegrees));
        auto* body = go->AddComponent<ZorvaEngine::Rigidbody2D>();
        body->set_gravityScale(gravityScale);
        body->set_mass(massPerBone);
        auto* box = go->AddComponent<ZorvaEngine::BoxCollider2D>();
        // A bone of length 0.5 at scale 2 gets a box 1 long, shifted by 0.5 so that it starts at
        // the joint. A bone of length 0 gets a square of side `thickness` centred on the joint,
        // because no shift is applied.
        const float length = std::max(bone->data->length * scale, thickness);
        box->set_size(ZorvaEngine::Vector2(length, thickness));
        box->set_offset(ZorvaEngine::Vector2(bone->data->length > 0 ? length / 2 : 0, 0));
        if (bone->parent != nullptr)
        {
            // A bone's index is its data's offset in the data array. The parent must come earlier
            // in the bone order, or its body would not be in m_Bodies yet.
            ZorvaEngine::Rigidbody2D* parentBody = m_Bodies[size_t(bone->parent->data - skeleton->data->bones.data())];
            auto* hinge = go->AddComponent<ZorvaEngine::HingeJoint2D>();
            hinge->set_connectedBody(parentBody);
            // The joint's place in the parent body's own frame: with the parent at (1, 0) turned
            // 90 degrees and the child at (1, 2), unscaled, the anchor is (2, 0).
            hinge->set_connectedAnchor(ZorvaEngine::Vector2::ImplicitFromVector3(
                parentBody->get_transform()->InverseTransformPoint(transform->get_position())));
        }
        // The bones overlap at their joints: a ragdoll does not collide with itself.
        for (ZorvaEngine::Collider2D* other : colliders)
            ZorvaEngine::Physics2D::IgnoreCollision(box, other);
        // Added only after the loop above, so a box is never paired with itself and each pair is
        // handled once.
        colliders.push_back(box);
        m_Bodies.push_back(body);
    }
    // Parents come before children, so the first body belongs to the root bone.
    m_RootBody = m_Bodies.empty() ? nullptr : m_Bodies.front();
}

// Undoes the last mix component by component: if the animation keyed only the rotation since, x
// and y go back to their animated values and the new rotation stays.
void SkeletonRagdoll2D::RestoreUnkeyed(Skeleton& skeleton)
{
    // The sizes differ until the first mix has run and after Remove has cleared the lists; there
    // is nothing to undo then.
    if (m_Written.size() != skeleton.bones.size())
        return;
    for (size_t i = 0; i < skeleton.bones.size(); ++i)
    {
        Bone& bone = *skeleton.bones[i];
        // Exact float comparison is meant here: m_Written holds the very value assigned to the
        // bone, so equality tells that it was not changed since.
        if (bone.x == m_Written[i].x)
            bone.x = m_Animated[i].x;
        if (bone.y == m_Written[i].y)
            bone.y = m_Animated[i].y;
        if (bone.rotation == m_Written[i].rotation)
            bone.rotation = m_Animated[i].rotation;
    }
}

void SkeletonRagdoll2D::Remove()
{
    // Must come before the lists are cleared, since bones without keys would otherwise stay in the
    // last ragdoll pose.
    if (SkeletonAnimation* animated = Animated())
        if (Skeleton* skeleton = animated->get_Skeleton())
            RestoreUnkeyed(*skeleton);
    // Cleared so that the first mix after another Apply does not restore values from this run.
    m_Animated.clear();
    m_Written.clear();
    if (m_Container != nullptr)
        ZorvaEngine::Object::Destroy(m_Container);
    m_Container = nullptr;
    m_RootBody = nullptr;
    m_Bodies.clear();
    mix = 1;
}

ZorvaEngine::Vector3 SkeletonRagdoll2D::get_EstimatedSkeletonPosition()
{
    ZorvaEngine::Transform* transform = get_transform();
    SkeletonAnimation* animated = Animated();
    Skeleton* skeleton = animated == nullptr ? nullptr : animated->get_Skeleton();
    if (m_RootBody == nullptr || skeleton == nullptr || skeleton->bones.empty())
        return transform->get_position();
    // The root bone's setup place in the world, less the origin's.
    const BoneData& root = skeleton->data->bones.front();
    // Uses the root's setup place, not its animated one. With the object at (5, 0), unturned and
    // unscaled, and the root set up at (0, 1), the offset is (0, 1); a body at (7, 1.5) then gives
    // (7, 0.5). The z stays the object's, as the bodies have none.
    const ZorvaEngine::Vector3 offset =
        transform->TransformPoint(ZorvaEngine::Vector3(root.x * skeleton->scaleX + skeleton->x,
                                                       root.y * skeleton->scaleY + skeleton->y, 0)) -
        transform->get_position();
    const ZorvaEngine::Vector2 body = m_RootBody->get_position();
    return ZorvaEngine::Vector3(body.x - offset.x, body.y - offset.y, transform->get_position().z);
}

void SkeletonRagdoll2D::SetSkeletonPosition(ZorvaEngine::Vector3 worldPosition)
{
    get_transform()->set_position(worldPosition);
}

Tarvik::Enumerator SkeletonRagdoll2D::SmoothMix(float target, float duration)
{
    const float start = mix;
    float elapsed = 0;
    // From 1 to 0 over 0.5 s with frames of 0.2 s, mix goes 1, 0.6, 0.2, then 0 once elapsed
    // reaches 0.6. A duration of 0 or less skips the loop and sets the target on the first step.
    while (elapsed < duration)
    {
        mix = Lerp(start, target, elapsed / duration);
        co_yield nullptr;
        // Read after the yield, so it is the time of the frame in which the coroutine resumes.
        elapsed += s_DeltaTime();
    }
    mix = target;
}

void SkeletonRagdoll2D::UpdateLocal(SkeletonAnimation* animated)
{
    Skeleton* skeleton = animated == nullptr ? nullptr : animated->get_Skeleton();
    if (m_Container == nullptr || skeleton == nullptr || m_Bodies.size() != skeleton->bones.size())
        return;
    // Must precede reading the bones as the animated pose. Without it an unkeyed bone at 0 with
    // its body at 10 and a mix of 0.5 would become 5, then 7.5, creeping to the body instead of
    // staying at 5.
    RestoreUnkeyed(*skeleton);
    ZorvaEngine::Transform* skeletonTransform = get_transform();
    const float t = std::clamp(mix, 0.0f, 1.0f);
    m_Animated.resize(m_Bodies.size());
    m_Written.resize(m_Bodies.size());
    GcVector<Placed> placed;
    placed.reserve(m_Bodies.size());
    // Bodies are measured before the first bone is written, and a child below can look up its
    // parent's place by index.
    for (ZorvaEngine::Rigidbody2D* body : m_Bodies)
        placed.push_back(InSkeletonSpace(skeletonTransform, body));
    for (size_t i = 0; i < skeleton->bones.size(); ++i)
    {
        Bone& bone = *skeleton->bones[i];
        const Placed& own = placed[i];
        float x, y, rotation;
        if (bone.parent == nullptr)
        {
            // The root has no parent frame, so only the skeleton's own offset and scale are taken
            // out; a scale of 0 counts as 1 to avoid dividing by zero.
            const float sx = skeleton->scaleX == 0 ? 1 : skeleton->scaleX, sy = skeleton->scaleY == 0 ? 1 : skeleton->scaleY;
            x = (own.x - skeleton->x) / sx;
            y = (own.y - skeleton->y) / sy;
            rotation = own.angle;
        }
        else
        {
            // Relative to the parent's body, as the parent bone's local frame.
            const Placed& parent = placed[size_t(bone.parent->data - skeleton->data->bones.data())];
            // Turns the world-aligned offset back by the parent's angle: parent at (1, 0) and 90
            // degrees, child at (1, 2) gives an offset of (0, 2) and a local place of (2, 0).
            const float radians = -parent.angle / kDegrees;
            const float dx = own.x - parent.x, dy = own.y - parent.y;
            x = dx * std::cos(radians) - dy * std::sin(radians);
            y = dx * std::sin(radians) + dy * std::cos(radians);
            rotation = own.angle - parent.angle;
        }
        // The shorter way round, so that a blend does not spin the bone.
        float animatedRotation = bone.rotation;
        // With the animation at 170 and the body at -170, the difference of -340 lifts the body's
        // angle to 190, so a half mix gives 180 and not 0.
        while (rotation - animatedRotation > 180)
            rotation -= 360;
        while (rotation - animatedRotation < -180)
            rotation += 360;
        // Saved before the blend overwrites the bone; together with m_Written below it lets the
        // next update tell keyed values from its own.
        m_Animated[i] = {bone.x, bone.y, bone.rotation};
        bone.x = Lerp(bone.x, x, t);
        bone.y = Lerp(bone.y, y, t);
        bone.rotation = Lerp(animatedRotation, rotation, t);
        m_Written[i] = {bone.x, bone.y, bone.rotation};
    }
}
} // namespace Zorva::Kits::Skeletons

TARVIK_REGISTER(Zorva::Kits::Skeletons::SkeletonRagdoll2D, Zorva::Kits::kImage, "Zorva.Kits.Skeletons",
                "SkeletonRagdoll2D")
{
    using Zorva::Kits::Skeletons::SkeletonRagdoll2D;
    using ZorvaEngine::SerializeField;
    r.Field("mix", &SkeletonRagdoll2D::mix).Attribute<SerializeField>();
    r.Field("thickness", &SkeletonRagdoll2D::thickness).Attribute<SerializeField>();
    r.Field("gravityScale", &SkeletonRagdoll2D::gravityScale).Attribute<SerializeField>();
    r.Field("massPerBone", &SkeletonRagdoll2D::massPerBone).Attribute<SerializeField>();
    r.Field("colliderLayer", &SkeletonRagdoll2D::colliderLayer).Attribute<SerializeField>();
    r.Method("Start", &SkeletonRagdoll2D::Start);
    r.Method("OnDestroy", &SkeletonRagdoll2D::OnDestroy);
    r.Method("UpdateLocal", &SkeletonRagdoll2D::UpdateLocal);
}
