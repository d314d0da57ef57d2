#include "Runtime/GameCode/CloneObject.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/SceneManager/ZorvaScene.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const TransferInstructionFlags kCloneWrite = TransferCopyInMemory;
const TransferInstructionFlags kCloneRead = TransferCopyInMemory | TransferNoSerializationCallbacks;
const TransferInstructionFlags kCloneRemap = TransferCopyInMemory | TransferNoSerializationCallbacks;

// A fresh object of the source's exact class; the caller holds the object registry lock.
Object* ProduceClone(Object& source, CloneRemapTable& table)
{
    Object* clone = Object::Produce(TypeOf<Object>(), source.GetType(), kInstanceIDNone, kMemBaseObject,
                                    kCreateObjectDefaultNoLock);
    if (clone != nullptr)
        table.push_back({source.GetInstanceID(), clone->GetInstanceID()});
    return clone;
}

void CopyFields(Object& source, Object& clone)
{
    // A script component made from code has its class but no script asset: the copy's stream carries no
    // script, so the clone takes the class first, or it would have no instance to read the fields into.
    if (MonoBehaviour* behaviour = object_cast<MonoBehaviour>(&source))
    {
        ManagedMonoBehaviourRef& from = behaviour->GetManagedMonoReference();
        if (from.GetScriptInstanceID() == kInstanceIDNone && from.GetScriptClass() != nullptr)
            static_cast<MonoBehaviour&>(clone).GetManagedMonoReference().CopyScriptFrom(clone, from);
    }
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    FastBinaryWrite write(kCloneWrite);
    write.GetCachedWriter().InitWrite(blocks);
    source.TransferFastBinaryWrite(write);
    write.GetCachedWriter().FinishWriting();
    MemoryCacherReadBlocks read(blocks.GetBlocks(), blocks.GetFinishedSize(), BlockMemoryCacheWriter::kBlockSize);
    ReadObjectFast(clone, read, 0, blocks.GetFinishedSize(), kCloneRead);
}

void RemapReferences(Object& clone, const CloneRemapTable& table)
{
    RemapFunctorTempRemapTable remap(table);
    ReferenceRemapTransfer transfer(kCloneRemap, remap, true);
    clone.TransferRemapPPtr(transfer);
}

const char* const kPersistentParentMessage =
    "Cannot instantiate objects with a parent which is persistent. New object will be created without a parent.";
const char* const kNoHierarchyMessage =
    "Cannot instantiate an object whose transform, or whose parent's transform, has no hierarchy.";
} // namespace

// The hierarchy copy works on the transforms' block and links directly.
struct CloneHierarchyCopy
{
    // A game object with its component list in the same order, each component cloned.
    static GameObject* CloneGameObject(GameObject& source, CloneRemapTable& table)
    {
        GameObject* clone = static_cast<GameObject*>(Object::Produce(
            TypeOf<GameObject>(), TypeOf<GameObject>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefaultNoLock));
        table.push_back({source.GetInstanceID(), clone->GetInstanceID()});
        clone->CopyPropertiesForClone(source);
        GameObject::Container& components = clone->GetComponentContainerInternal();
        const GameObject::Container& sourceComponents = source.GetComponentContainer();
        components.resize_uninitialized(sourceComponents.size());
        for (size_t c = 0; c < sourceComponents.size(); ++c)
        {
            Component* copy = static_cast<Component*>(ProduceClone(*sourceComponents[c].component, table));
            components[c].typeIndex = sourceComponents[c].typeIndex;
            components[c].component = copy;
            if (copy != nullptr)
                copy->SetGameObjectInternal(clone);
        }
        clone->ComponentListChanged();
        return clone;
    }

    static Transform* CopyHierarchy(Transform& root, Transform* parent, CloneRemapTable& table)
    {
        const uint32_t n = root.GetTransformAccess().hierarchy->deepChildCount[root.m_Index];
        TransformHierarchy* target;
        int32_t first, last;
        if (parent != nullptr)
        {
            // Room first: growing the parent's block may move the source when both share it.
            parent->EnsureHierarchyCapacity(n);
            target = parent->GetTransformAccess().hierarchy;
            const TransformAccess source = root.GetTransformAccess();
            transformhierarchy::CopySubtree(*source.hierarchy, static_cast<int32_t>(source.index), *target, first,
                                            last);
        }
        else
        {
            const TransformAccess source = root.GetTransformAccess();
            target = transformhierarchy::CopySubtreeToNewBlock(*source.hierarchy, static_cast<int32_t>(source.index),
                                                               n, kMemTransform);
            first = 0;
            last = static_cast<int32_t>(n) - 1;
        }
        TransformHierarchy& h = *target;
        const TransformHierarchy& sourceBlock = *root.m_Hierarchy;

        // Source element -> new element, and new element -> source transform.
        dynamic_array<int32_t> newIndex(kMemTempAlloc);
        newIndex.resize_initialized(sourceBlock.capacity, -1);
        dynamic_array<Transform*> sources(kMemTempAlloc);
        sources.resize_initialized(h.capacity, nullptr);
        int32_t i = first;
        for (uint32_t k = 0; k < n; ++k, i = h.nextIndices[i])
        {
            Transform& sourceTransform = *h.mainThreadOnlyTransformPointers[i];
            sources[i] = &sourceTransform;
            newIndex[sourceTransform.m_Index] = i;
            GameObject* clone = CloneGameObject(sourceTransform.GetGameObject(), table);
            h.mainThreadOnlyTransformPointers[i] = clone->QueryComponent<Transform>();
        }

        i = first;
        for (uint32_t k = 0; k < n; ++k, i = h.nextIndices[i])
        {
            Transform& sourceTransform = *sources[i];
            Transform& clone = *h.mainThreadOnlyTransformPointers[i];
            clone.m_Father = k == 0 ? parent
                                    : h.mainThreadOnlyTransformPointers[newIndex[sourceTransform.m_Father->m_Index]];
            clone.m_Children.resize_uninitialized(sourceTransform.m_Children.size());
            for (size_t c = 0; c < sourceTransform.m_Children.size(); ++c)
                clone.m_Children[c] = h.mainThreadOnlyTransformPointers[newIndex[sourceTransform.m_Children[c]->m_Index]];
        }

        Transform* cloneRoot = h.mainThreadOnlyTransformPointers[first];
        if (parent != nullptr)
        {
            const int32_t parentIndex = static_cast<int32_t>(parent->m_Index);
            parent->m_Children.push_back(cloneRoot);
            transformhierarchy::LinkRunAfter(h, first, last, transformhierarchy::GetLastDescendant(h, parentIndex));
            transformhierarchy::AddDeepChildCount(h, parentIndex, static_cast<int32_t>(n));
        }
        transformhierarchy::Repoint(h, first);
        // Under a parent the clone shares the parent's root scene; a new root joins the scene of the
        // source's root, when it has one.
        if (parent == nullptr)
            if (ZorvaScene* scene = root.GetRootScene())
                scene->AddRootToScene(*cloneRoot);
        if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
            dispatch->QueueHierarchy(h);
        return cloneRoot;
    }
};

Object* CloneObjectImpl(Object& source, Transform* parent, CloneRemapTable& table)
{
    Transform* root = nullptr;
    if (GameObject* gameObject = object_cast<GameObject>(&source))
        root = gameObject->GetTransformPtr();
    else if (Component* component = object_cast<Component>(&source); component != nullptr &&
                                                                      component->GetGameObjectPtr() != nullptr)
        root = component->GetGameObject().GetTransformPtr();
    // The hierarchy copy walks the transforms' block: a transform left without one (destroyed halfway, never
    // awakened) is refused rather than read.
    for (Transform* transform : {root, parent})
        if (transform != nullptr && !transform->HasHierarchy())
        {
            ErrorStringObject(kNoHierarchyMessage, transform->GetInstanceID());
            return nullptr;
        }
    table.reserve(64);
    LockObjectRegistry();
    if (root != nullptr)
        CloneHierarchyCopy::CopyHierarchy(*root, parent, table);
    else if (GameObject* gameObject = object_cast<GameObject>(&source))
        CloneHierarchyCopy::CloneGameObject(*gameObject, table);
    else
        ProduceClone(source, table);
    std::sort(table.begin(), table.end());
    UnlockObjectRegistry();

    // Every copy first, then the remapping: a reference resolves to a script component's clone only once that
    // clone has its script instance, which its own copy makes.
    dynamic_array<std::pair<Object*, Object*>> copied(kMemTempAlloc);
    copied.reserve(table.size());
    for (const auto& pair : table)
    {
        Object* from = Object::IDToPointer(pair.first);
        Object* to = Object::IDToPointer(pair.second);
        if (from == nullptr || to == nullptr)
            continue;
        // Game objects and transforms were copied structurally.
        if (from->GetType() == TypeOf<GameObject>() || from->GetType() == TypeOf<Transform>())
            continue;
        CopyFields(*from, *to);
        copied.push_back({from, to});
    }
    for (const auto& pair : copied)
        RemapReferences(*pair.second, table);
    // Clone IDs are negative: search by the source ID alone.
    auto found = std::lower_bound(table.begin(), table.end(), source.GetInstanceID(),
                                  [](const std::pair<InstanceID, InstanceID>& entry, InstanceID id)
                                  { return entry.first < id; });
    return found != table.end() && found->first == source.GetInstanceID() ? Object::IDToPointer(found->second)
                                                                          : nullptr;
}

Object* AwakeAndActivateClonedObjects(Object* result, const CloneRemapTable& table)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (const auto& pair : table)
        if (Object* clone = Object::IDToPointer(pair.second))
        {
            clone->SetHideFlags(0);
            queue.Add(*clone);
        }
    const InstanceID resultID = result != nullptr ? result->GetInstanceID() : kInstanceIDNone;
    queue.AwakeInExecutionOrder(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // Awake may have destroyed the result, or replaced a transform.
    result = Object::IDToPointer(resultID);
    if (Transform* transform = object_cast<Transform>(result); transform != nullptr &&
                                                               transform->GetGameObjectPtr() != nullptr)
        result = transform->GetGameObject().GetTransformPtr();
    return result;
}

namespace
{
void NameClone(Object* clone)
{
    if (clone != nullptr)
        clone->SetName((core::string(clone->GetName()) + "(Clone)").c_str());
}

Transform* CloneTransform(Object* clone)
{
    if (GameObject* gameObject = object_cast<GameObject>(clone))
        return gameObject->GetTransformPtr();
    if (Component* component = object_cast<Component>(clone); component != nullptr &&
                                                              component->GetGameObjectPtr() != nullptr)
        return component->GetGameObject().GetTransformPtr();
    return nullptr;
}

Transform* SourceRoot(Object& source)
{
    return CloneTransform(&source);
}

void PlaceClone(Object* clone, const Vector3f& position, const Quaternionf& rotation)
{
    Transform* transform = CloneTransform(clone);
    if (transform == nullptr)
        return;
    // A rect transform lays out first, so that the world placement folds into its anchored position.
    const bool rect = transform->GetType() == TypeOf<UI::RectTransform>();
    if (rect)
        transform->AwakeFromLoad(kDefaultAwakeFromLoad);
    transform->SetPosition(position);
    transform->SetRotation(rotation);
    if (rect)
        UI::RectTransform::FoldAllPendingLocalPositionChanges();
}

void ReportNewChild(Transform& parent)
{
    if (TransformHierarchyChangeDispatch* dispatch = TransformHierarchyChangeDispatch::Get())
    {
        const TransformAccess access = parent.GetTransformAccess();
        dispatch->DispatchSelfAndParents(*access.hierarchy, access.index,
                                         TransformHierarchyChangeDispatch::kInterestedInChildHierarchy);
    }
    if (GameObject* gameObject = parent.GetGameObjectPtr())
    {
        MessageData data;
        gameObject->SendMessage(kTransformChildrenChanged, data);
    }
}
} // namespace

Object* CloneObject(Object& source)
{
    CloneRemapTable table(kMemTempAlloc);
    Object* clone = CloneObjectImpl(source, nullptr, table);
    NameClone(clone);
    return AwakeAndActivateClonedObjects(clone, table);
}

Object* CloneObjectWithParent(Object& source, Transform& parent, bool instantiateInWorldSpace)
{
    if (parent.IsPersistent())
    {
        ErrorStringObject(kPersistentParentMessage, parent.GetInstanceID());
        return CloneObject(source);
    }
    CloneRemapTable table(kMemTempAlloc);
    Object* clone = CloneObjectImpl(source, &parent, table);
    if (clone == nullptr)
        return nullptr;
    NameClone(clone);
    Transform* sourceRoot = SourceRoot(source);
    Transform* cloneRoot = CloneTransform(clone);
    if (instantiateInWorldSpace && sourceRoot != nullptr && cloneRoot != nullptr)
    {
        UI::RectTransform* sourceRect = sourceRoot->Is<UI::RectTransform>() && cloneRoot->Is<UI::RectTransform>()
                                            ? static_cast<UI::RectTransform*>(sourceRoot)
                                            : nullptr;
        UI::RectTransform::WorldRect worldRect{};
        if (sourceRect != nullptr)
            worldRect = sourceRect->CaptureWorldRect();
        cloneRoot->SetWorldPose(sourceRoot->GetPosition(), sourceRoot->GetRotation(), sourceRoot->GetWorldScaleMatrix());
        if (sourceRect != nullptr)
            static_cast<UI::RectTransform*>(cloneRoot)->RestoreWorldRect(worldRect);
        if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
            dispatch->QueueHierarchy(*cloneRoot->GetTransformAccess().hierarchy);
    }
    clone = AwakeAndActivateClonedObjects(clone, table);
    ReportNewChild(parent);
    return clone;
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    CloneRemapTable table(kMemTempAlloc);
    Object* clone = CloneObjectImpl(source, nullptr, table);
    NameClone(clone);
    PlaceClone(clone, position, rotation);
    return AwakeAndActivateClonedObjects(clone, table);
}

Object* InstantiateObjectWithParent(Object& source, Transform& parent, const Vector3f& position,
                                    const Quaternionf& rotation)
{
    GameObject* parentObject = parent.GetGameObjectPtr();
    if (parentObject != nullptr && parentObject->IsDestroying())
    {
        ErrorStringObject("Cannot instantiate objects with a parent which is being destroyed. New object will be "
                          "created without a parent.",
                          parentObject->GetInstanceID());
        return InstantiateObject(source, position, rotation);
    }
    if (parent.IsPersistent())
    {
        ErrorStringObject(kPersistentParentMessage, parent.GetInstanceID());
        return InstantiateObject(source, position, rotation);
    }
    CloneRemapTable table(kMemTempAlloc);
    Object* clone = CloneObjectImpl(source, &parent, table);
    if (clone == nullptr)
        return nullptr;
    NameClone(clone);
    PlaceClone(clone, position, rotation);
    clone = AwakeAndActivateClonedObjects(clone, table);
    ReportNewChild(parent);
    return clone;
}
