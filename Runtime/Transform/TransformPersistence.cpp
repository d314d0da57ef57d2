// The transform's persistent fields and their transfer, its load repair, and lookups by relationship,
// name and path.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Carries the rotation through the transfer under fixed field and type names. Those strings are
// part of the serialized form, so changing one stops existing data from matching.
struct SerializedQuaternion
{
    float x, y, z, w;
    static const char* GetTypeString() { return "Quaternionf"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

struct SerializedVector3
{
    float x, y, z;
    static const char* GetTypeString() { return "Vector3f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

// The result can be null. Transfer stores it as it is, and RepairHierarchyLinks later drops null
// children.
Transform* ResolveTransform(InstanceID instanceID, TransferInstructionFlags flags)
{
    return object_cast<Transform>(ResolveReferenceForTransfer(instanceID, flags));
}

// Only the recursive path lookup nests; its depth is bounded so that a cyclic or absurd path ends.
int s_PathNesting = 0;
// The test is "greater than", so 2000 nested calls still search and the next one gives up with
// null.
const int kMaxPathNesting = 2000;

// Counting in constructor and destructor keeps the depth right on each of the many return paths of
// the lookup.
struct NestingScope
{
    NestingScope() { ++s_PathNesting; }
    ~NestingScope() { --s_PathNesting; }
    bool TooDeep() const { return s_PathNesting > kMaxPathNesting; }
};

// The component is a piece of a longer path and not terminated, so the lengths must agree first.
// For "Arm/Hand" with length 3, "Arm" matches but "Army" does not.
bool NameMatchesComponent(const char* name, const char* component, size_t length)
{
    return strlen(name) == length && strncmp(name, component, length) == 0;
}

// Turns NaN and both infinities into 0.
float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}
} // namespace

template <class TransferFunction> void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // While a block exists it holds the current local values, so they are brought into the members
    // before being written. The reverse step for reading is at the end.
    if (transfer.IsWriting() && m_Hierarchy != nullptr)
        SyncSerializedTRS();

    SerializedQuaternion rotation{m_LocalRotation.x, m_LocalRotation.y, m_LocalRotation.z, m_LocalRotation.w};
    SerializedVector3 position{m_LocalPosition.x, m_LocalPosition.y, m_LocalPosition.z};
    SerializedVector3 scale{m_LocalScale.x, m_LocalScale.y, m_LocalScale.z};
    transfer.Transfer(rotation, "m_LocalRotation");
    transfer.Transfer(position, "m_LocalPosition", MetaInlineStyle);
    transfer.Transfer(scale, "m_LocalScale", MetaInlineStyle);
    if (transfer.IsReading())
    {
        m_LocalRotation = Quaternionf(rotation.x, rotation.y, rotation.z, rotation.w);
        m_LocalPosition = Vector3f(position.x, position.y, position.z);
        m_LocalScale = Vector3f(scale.x, scale.y, scale.z);
    }

    // In-memory copies carry the local values without the links, so the copy does not claim the
    // children or father of its source.
    if ((transfer.GetFlags() & TransferCopyInMemory) == 0)
    {
        dynamic_array<PPtr<Transform>> children(kMemTempAlloc);
        children.reserve(m_Children.size());
        for (Transform* child : m_Children)
            children.push_back(PPtr<Transform>(child));
        transfer.Transfer(children, "m_Children", MetaHideInEditor | MetaFollowReference);
        PPtr<Transform> father(m_Father);
        transfer.Transfer(father, "m_Father", MetaHideInEditor);
        // Writing back counts too, since the references may have been replaced during the
        // transfer. The links are taken over unverified; RepairHierarchyLinks makes both
        // directions agree.
        if (transfer.IsReading() || transfer.IsWritingBack())
        {
            NoteStructureChange();
            // The new entries hold no usable value until the loop below has filled them all.
            m_Children.resize_uninitialized(children.size());
            for (size_t i = 0; i < children.size(); ++i)
                m_Children[i] = ResolveTransform(children[i].GetInstanceID(), transfer.GetFlags());
            m_Father = ResolveTransform(father.GetInstanceID(), transfer.GetFlags());
        }
    }

    // Comes after the members are set, so that an existing block receives the values just read.
    if (transfer.IsReading() && m_Hierarchy != nullptr)
        ApplySerializedTRS();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Transform)

void Transform::RepairHierarchyLinks()
{
    NoteStructureChange();
    // A father chain either ends or runs into a loop (Floyd's walk finds it); only a loop through this
    // transform is cut here, the others by their own members.
    const Transform* slow = this;
    const Transform* fast = this;
    // The fast pointer takes two steps for one of the slow. With this and B as each other's
    // father, slow goes B, this while fast is back at this each time, so they meet after two
    // rounds.
    while (fast->m_Father != nullptr && fast->m_Father->m_Father != nullptr)
    {
        slow = slow->m_Father;
        fast = fast->m_Father->m_Father;
        if (slow == fast)
            break;
    }
    // After a meeting both links exist, because fast stands inside a loop; if the walk ended at a
    // root, one of them is null.
    if (fast->m_Father != nullptr && fast->m_Father->m_Father != nullptr)
    {
        const Transform* t = slow;
        // One lap around the loop looks for this transform. If T hangs below a loop of A and B,
        // the lap sees just A and B, and T keeps its father.
        while (t != this && t->m_Father != slow)
            t = t->m_Father;
        if (t == this)
        {
            ErrorStringObject("CheckConsistency: Transform parent is the transform itself or one of its children; "
                              "the transform becomes a root",
                              GetInstanceID());
            // The father's list is cleaned before m_Father is cleared, as it can't be reached
            // afterwards. All entries for this transform go, even repeated ones.
            dynamic_array<Transform*>& siblings = m_Father->m_Children;
            Transform** kept = std::remove(siblings.begin(), siblings.end(), this);
            if (kept != siblings.end())
                siblings.erase(kept, siblings.end());
            m_Father = nullptr;
        }
    }


    // The father link wins over the lists: a father that does not list this transform gets it
    // appended as its last child.
    if (m_Father != nullptr)
    {
        bool listed = false;
        for (Transform* child : m_Father->m_Children)
            listed = listed || child == this;
        if (!listed)
            m_Father->m_Children.push_back(this);
    }

    // The index stays put after an erase, because the next child has moved into that place. For A,
    // null, A, B with B belonging elsewhere, the second A goes first, then null, then B, which
    // leaves A.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            ErrorStringObject("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        if (child->m_Father != this)
        {
            ErrorStringObject("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        bool removed = false;
        for (size_t j = i + 1; j < m_Children.size();)
        {
            if (m_Children[j] == child)
            {
                m_Children.erase(m_Children.begin() + j);
                removed = true;
            }
            else
                ++j;
        }
        // Reported once per child, however many extra links were removed.
        if (removed)
            ErrorStringObject("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous "
                              "links from parent",
                              child->GetInstanceID());
        ++i;
    }
}

void Transform::CheckConsistency()
{
    // Must precede the length computation, since a single NaN would spread to the whole
    // quaternion. A rotation of (NaN, 0, 0, 2) becomes (0, 0, 0, 2) here and (0, 0, 0, 1) after
    // the division by its length 2.
    for (float* value : {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                         &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z, &m_LocalScale.x, &m_LocalScale.y,
                         &m_LocalScale.z})
        *value = FiniteOrZero(*value);
    const Quaternionf& q = m_LocalRotation;
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A length near zero has no direction to normalize, so it becomes the identity. Rotations
    // already within 1e-5 of unit length are kept bit for bit.
    if (length < 1e-5f)
        m_LocalRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    else if (!(std::fabs(length - 1.0f) < 1e-5f))
        m_LocalRotation = Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
    RepairHierarchyLinks();
    // Joining the game object awakes the transform, which builds its hierarchy from these links: repaired first.
    Super::CheckConsistency();
}

// Lookup -----------------------------------------------------------------------------------------------------

bool Transform::IsChildOf(const Transform& other) const
{
    // The walk starts at the transform itself, so it counts as its own child; SetParent relies on
    // this. The step limit ends the walk even in a father loop.
    int step = 0;
    for (const Transform* t = this; t != nullptr && step < kMaxAncestorWalk; t = t->m_Father, ++step)
        if (t == &other)
            return true;
    return false;
}

int Transform::GetAncestorCount() const
{
    // A root has 0 ancestors, and the result is capped at kMaxAncestorWalk.
    int count = 0;
    for (const Transform* t = m_Father; t != nullptr && count < kMaxAncestorWalk; t = t->m_Father)
        ++count;
    return count;
}

int Transform::CountSubtree() const
{
    // Counts the transform itself, so a leaf gives 1. It needs child lists without nulls or loops.
    int count = 1;
    for (const Transform* child : m_Children)
        count += child->CountSubtree();
    return count;
}

Transform* Transform::FindDescendantByName(const char* name)
{
    // The transform itself is tested before its children, and a whole branch before the next
    // sibling, so a deep match in the first branch beats a direct child further on. Inactive
    // objects are found as well.
    if (GameObject* gameObject = GetGameObjectPtr(); gameObject != nullptr && strcmp(gameObject->GetName(), name) == 0)
        return this;
    for (Transform* child : m_Children)
        if (Transform* found = child->FindDescendantByName(name))
            return found;
    return nullptr;
}

void Transform::AppendTransformPath(core::string& path, const char* name)
{
    // The separator goes between names, never in front of the first: "Arm", then "Arm/Hand".
    if (!path.empty())
        path += "/";
    path += name;
}

core::string Transform::CalculateTransformPath(const Transform* ancestor) const
{
    // Collect the chain from the transform up to (not including) the ancestor, then join it top down.
    dynamic_array<const Transform*> chain(kMemTempAlloc);
    // If the ancestor is null or not above this transform, the chain runs up to the root. For the
    // ancestor itself it is empty, and so is the path.
    for (const Transform* t = this; t != nullptr && t != ancestor && chain.size() < size_t(kMaxAncestorWalk);
         t = t->m_Father)
        chain.push_back(t);
    core::string path;
    // The test happens before the decrement, so the unsigned index stops at 0 without wrapping. A
    // chain of Hand, Arm, Body gives "Body/Arm/Hand".
    for (size_t i = chain.size(); i-- > 0;)
        AppendTransformPath(path, chain[i]->GetGameObjectPtr() != nullptr ? chain[i]->GetGameObjectPtr()->GetName() : "");
    return path;
}

Transform* Transform::FindRelativeTransformWithPath(Transform& transform, const char* path, bool onlyActive)
{
    NestingScope scope;
    if (scope.TooDeep())
        return nullptr;
    // Reached when the components are used up, so "Arm/" finds the same transform as "Arm".
    if (path[0] == '\0')
        return &transform;
    if (path[0] == '/')
        return FindActiveTransformWithPath(path);

    const char* slash = strchr(path, '/');
    const size_t length = slash != nullptr ? static_cast<size_t>(slash - path) : strlen(path);
    if (length == 2 && path[0] == '.' && path[1] == '.')
    {
        // Going above a root gives null, whether or not more of the path follows.
        if (slash == nullptr || transform.m_Father == nullptr)
            return transform.m_Father;
        return FindRelativeTransformWithPath(*transform.m_Father, slash + 1, false);
    }
    for (Transform* child : transform.m_Children)
    {
        GameObject* gameObject = child->GetGameObjectPtr();
        // The filter applies to the direct children of the starting transform; deeper levels are
        // searched with it off.
        if (onlyActive && (gameObject == nullptr || !gameObject->IsActive()))
            continue;
        if (gameObject == nullptr || !NameMatchesComponent(gameObject->GetName(), path, length))
            continue;
        if (slash == nullptr)
            return child;
        // A failure below this child does not end the search, as siblings may share a name. For
        // "A/B" a first A without a B is passed over and a second A is tried.
        if (Transform* found = FindRelativeTransformWithPath(*child, slash + 1, false))
            return found;
    }
    return nullptr;
}

Transform* Transform::FindActiveTransformWithPath(const char* path)
{
    const bool absolute = path[0] == '/';
    if (absolute)
        ++path;
    // Both an empty path and a lone "/" name nothing.
    if (path[0] == '\0')
        return nullptr;
    // Tagged objects are searched first, so they win over untagged ones of the same name.
    for (GameObjectList* list : {&GameObject::GetActiveTaggedGameObjects(), &GameObject::GetActiveUntaggedGameObjects()})
    {
        for (IntrusiveListNode<GameObject>* node = list->front(); node != nullptr && node != list->end();
             node = node->GetNext())
        {
            GameObject* gameObject = node->GetData();
            const char* name = gameObject->GetName();
            const size_t length = strlen(name);
            // A whole name only: "Player" does not name "Player2", and an unnamed object names nothing.
            if (length == 0 || strncmp(name, path, length) != 0 || (path[length] != '\0' && path[length] != '/'))
                continue;
            Transform* transform = gameObject->GetTransformPtr();
            // A leading slash accepts roots only; without it the first name may belong to an
            // active object at any depth.
            if (transform == nullptr || (absolute && transform->m_Father != nullptr))
                continue;
            // For "Arm/Hand" and an object named "Arm", length is 3 and the rest becomes "Hand",
            // which is looked up below it. With nothing left, the object itself is the result.
            const char* rest = path + length;
            if (*rest == '/')
                ++rest;
            if (*rest == '\0')
                return transform;
            if (Transform* found = FindRelativeTransformWithPath(*transform, rest, true))
                return found;
        }
    }
    return nullptr;
}
