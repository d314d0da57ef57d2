/*
 * Keeps a game object's component list and what is derived from it: the kept transform, the mask
 * of supported messages, the cached active state and a node in one of two global lists of active
 * objects. While the transform is kept, an edit of the list has to be followed by
 * ComponentListChanged. Activation walks down the transform tree, queues the components of newly
 * active objects and awakens them after the walk; deactivation tells components during it. On
 * loading, Transfer reads the list, CheckConsistency repairs it and AwakeFromLoad rebuilds the
 * derived state.
 */
#include "Runtime/BaseClasses/GameObject.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/DeliveryCursor.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(GameObject, 1, kTypeNoFlags, &GameObject::InitializeClass, nullptr,
                                      &GameObject::CleanupClass)

MessageIdentifier kLayersChanged("OnLayersChanged", MessageIdentifier::kNoOptions);
MessageIdentifier kDidAddComponent("OnDidAddComponent", MessageIdentifier::kNoOptions, TypeOf<Component>());
// RemoveComponentAtIndex fills its MessageData with this same type; the two have to agree.
MessageIdentifier kDidRemoveComponent("OnDidRemoveComponent", MessageIdentifier::kNoOptions, TypeOf<Component>());

namespace
{
// Active game objects, split by whether their tag is nonzero. A game object owns a single node, so
// it can stand in at most one of the two lists.
struct ActiveLists
{
    GameObjectList tagged;
    GameObjectList untagged;
};
ActiveLists* s_ActiveLists = nullptr;
} // namespace

// Keeps the type index in step with the pointer, so that type queries can compare indices without
// reading the component itself. A null component gets the index that stands for no numbered type.
void ComponentPair::Set(Component* value)
{
    component = value;
    typeIndex = value != nullptr ? static_cast<int32_t>(value->GetType()->runtimeTypeIndex)
                                 : static_cast<int32_t>(kRuntimeTypeIndexNotNumbered);
}

const RuntimeType* ComponentPair::GetType() const
{
    return GetTypeByIndex(static_cast<RuntimeTypeIndex>(typeIndex));
}

// Has to run before either list getter is used, as these do not test the pointer. A second call
// keeps the existing lists and the nodes linked in them.
void GameObject::InitializeClass()
{
    if (s_ActiveLists == nullptr)
        s_ActiveLists = ZORVA_NEW(ActiveLists, kMemBaseObject)();
}

void GameObject::CleanupClass()
{
    if (s_ActiveLists == nullptr)
        return;
    ZORVA_DELETE(s_ActiveLists, kMemBaseObject);
    // RefreshActiveListNode tests this pointer, so a game object refreshed after cleanup simply
    // joins no list.
    s_ActiveLists = nullptr;
}

GameObjectList& GameObject::GetActiveTaggedGameObjects()
{
    return s_ActiveLists->tagged;
}

GameObjectList& GameObject::GetActiveUntaggedGameObjects()
{
    return s_ActiveLists->untagged;
}

GameObject::GameObject(MemLabelId label, ObjectCreationMode mode)
    : EditorExtension(label, mode), m_Component(label), m_Layer(0), m_Tag(0), m_IsActive(false),
      m_ActiveCache(kActiveNotComputed), m_ActivationState(0), m_SupportedMessages(0), m_ActiveListNode(this)
{
}

GameObject::~GameObject()
{
    // The node lives inside this object; left linked, the list would point into freed memory.
    m_ActiveListNode.RemoveFromList();
}

// Rebuilds what is derived from the loaded fields. The transform comes first and the stale active
// state is dropped before RefreshActiveListNode, because that asks IsActive, which walks up
// through the transform and stores a new answer.
void GameObject::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ComponentListChanged();
    if ((mode & kDidLoadFromDisk) == kDidLoadFromDisk)
        m_ActiveCache = kActiveNotComputed;
    UpdateSupportedMessages();
    RefreshActiveListNode();
}

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = 0;
    m_Tag = 0;
    m_IsActive = false;
    // Zero is a computed answer, "inactive", unlike kActiveNotComputed: IsActive returns false at
    // once without asking the parents, which agrees with the cleared flag above.
    m_ActiveCache = 0;
}

void GameObject::SetName(const char* name)
{
    m_Name.assign(name != nullptr ? name : "", GetMemoryLabel());
}

void GameObject::SetHideFlags(uint32_t flags)
{
    Super::SetHideFlags(flags);
    // A list just read from a file may hold references that resolved to nothing, until load repair.
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component != nullptr)
            m_Component[i].component->SetHideFlags(flags);
}

// Component list ------------------------------------------------------------------------------------------

void GameObject::AddComponentInternal(Component* component)
{
    m_Component.push_back(ComponentPair::FromComponent(component));
    // Comes before SetupComponent, which asks IsActive and so needs the kept transform to match
    // the new list.
    ComponentListChanged();
    SetupComponent(*component);
}

void GameObject::AddComponentAtFront(Component* component)
{
    m_Component.insert(m_Component.begin(), ComponentPair::FromComponent(component));
    ComponentListChanged();
    SetupComponent(*component);
}

// Leaves out the hide flags, the message mask and the awakening that SetupComponent would do. The
// mask is stale until UpdateSupportedMessages runs, for instance from AwakeFromLoad.
void GameObject::AppendComponentNoSetup(Component* component)
{
    m_Component.push_back(ComponentPair::FromComponent(component));
    ComponentListChanged();
    component->SetGameObjectInternal(this);
}

// Takes back a component that names this game object but is missing from its list. Anything but a
// transform is appended. A lost transform goes to the front, unless the current transform has a
// file identity, in which case the lost one is detached and stays out; a current transform without
// one is replaced. Unlike SetupComponent, this does not awaken the component.
void GameObject::RelistLostComponent(Component& component)
{
    Transform* lost = object_cast<Transform>(&component);
    Transform* current = lost != nullptr ? GetTransformPtr() : nullptr;
    if (current != nullptr && current != lost)
    {
        SerializedObjectIdentifier identifier;
        PersistentManager* manager = GetPersistentManagerPtr();
        if (manager != nullptr && manager->InstanceIDToSerializedObjectIdentifier(current->GetInstanceID(), identifier))
        {
            ErrorStringObject((core::string("CheckConsistency: GameObject has a transform of its own; the lost ") +
                               component.GetClassName() + " is left out.")
                                  .c_str(),
                              GetInstanceID());
            component.SetHideFlags(61);
            // Unlisted, it must not name this game object either: destroyed first, the game object would leave it
            // pointing at freed memory.
            component.SetGameObjectInternal(nullptr);
            return;
        }
        // The repair's own transform is new and holds nothing yet: the file's takes its place.
        m_Component.erase(m_Component.begin() + GetComponentIndex(current));
        // The list and the kept transform let go of the old transform before it is destroyed
        // below, so neither points at it afterwards.
        ComponentListChanged();
        current->SetGameObjectInternal(nullptr);
        DestroyObjectByInstanceID(current->GetInstanceID(), false);
    }
    if (lost != nullptr)
        m_Component.insert(m_Component.begin(), ComponentPair::FromComponent(&component));
    else
        m_Component.push_back(ComponentPair::FromComponent(&component));
    ComponentListChanged();
    component.SetGameObjectInternal(this);
    component.SetHideFlags(GetHideFlags());
    UpdateSupportedMessages();
}

// Awakening comes last, so the component already finds its game object, its hide flags and an
// up-to-date message mask. The mode tells it whether it wakes inside an active game object.
void GameObject::SetupComponent(Component& component)
{
    component.SetGameObjectInternal(this);
    component.SetHideFlags(GetHideFlags());
    UpdateSupportedMessages();
    component.AwakeFromLoad(IsActive() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);
}

// Takes the component out without destroying it; that is left to the caller, as
// EnsureUniqueTransform does. The index must be valid. The removal message reaches the remaining
// components only, since the entry is gone before it is sent, and carries the removed component as
// its data.
void GameObject::RemoveComponentAtIndex(int index)
{
    Component* component = m_Component[index].component;
    m_Component.erase(m_Component.begin() + index);
    ComponentListChanged();
    component->SetGameObjectInternal(nullptr);

    MessageData data;
    data.SetData(component, TypeOf<Component>());
    SendMessage(kDidRemoveComponent, data);
    UpdateSupportedMessages();
}

// Compares pointers. The result -1 is how Component::CheckConsistency recognises a component that
// its game object has lost.
int GameObject::GetComponentIndex(const Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component == component)
            return static_cast<int>(i);
    return -1;
}

// Returns the first match in list order and accepts derived classes: a query for Transform also
// finds a UI::RectTransform. Null when nothing matches.
Component* GameObject::QueryComponentByType(const RuntimeType* type) const
{
    for (const ComponentPair& pair : m_Component)
        if (IsDerivedFromIndex(static_cast<RuntimeTypeIndex>(pair.typeIndex), type))
            return pair.component;
    return nullptr;
}

// Derived classes do not count here: a query for Transform passes over a UI::RectTransform.
Component* GameObject::QueryComponentExactType(const RuntimeType* type) const
{
    for (const ComponentPair& pair : m_Component)
        if (static_cast<RuntimeTypeIndex>(pair.typeIndex) == type->runtimeTypeIndex)
            return pair.component;
    return nullptr;
}

// Uses the kept pointer, or searches the list while CheckConsistency has switched keeping off.
Transform* GameObject::GetTransformPtr() const
{
    return m_TransformKept ? m_Transform : static_cast<Transform*>(QueryComponentByType(TypeOf<Transform>()));
}

// A null result is kept too, so a game object without a transform does not search its list at each
// call.
void GameObject::ComponentListChanged()
{
    m_Transform = static_cast<Transform*>(QueryComponentByType(TypeOf<Transform>()));
    m_TransformKept = true;
}

// Copies values only; components are not part of it. The active state is not taken over, because
// it also depends on the parents, and the clone may have different ones.
void GameObject::CopyPropertiesForClone(const GameObject& source)
{
    m_Layer = source.m_Layer;
    m_Tag = source.m_Tag;
    m_IsActive = source.m_IsActive;
    m_Name = source.m_Name;
    m_ActiveCache = kActiveNotComputed;
}

// Activation ------------------------------------------------------------------------------------------------

namespace
{
// Null at the root, but also when the parent transform is detached from its game object; the walks
// below treat both as the top of the chain.
GameObject* ParentGameObject(const GameObject& gameObject)
{
    Transform* transform = gameObject.GetTransformPtr();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
}
} // namespace

bool GameObject::IsActive() const
{
    if (m_ActiveCache != kActiveNotComputed)
        return m_ActiveCache != 0;
    // A loop, not a recursion, so that no chain of parents can exhaust the stack: up to the first game
    // object whose answer is known or that is inactive itself; every one on the way gets the same answer.
    int count = 0;
    // Stays true when the walk reaches the top without meeting an inactive object. With nothing
    // cached and three active objects in a chain, asking the lowest counts 3 and stores 1 in all
    // three; with the topmost switched off, the count is again 3 and all three store 0.
    bool active = true;
    for (const GameObject* gameObject = this; gameObject != nullptr; gameObject = ParentGameObject(*gameObject))
    {
        // An object with a known answer ends the walk before it is counted, so the loop that
        // stores the answer does not touch it.
        if (gameObject->m_ActiveCache != kActiveNotComputed)
        {
            active = gameObject->m_ActiveCache != 0;
            break;
        }
        ++count;
        // A persistent object counts as inactive whatever its flag says, and so does everything
        // below it. The limit also ends the walk if the parents ever form a ring.
        if (!gameObject->m_IsActive || gameObject->IsPersistent() || count > Transform::kMaxAncestorWalk)
        {
            active = false;
            break;
        }
    }
    // Walks the same way again, exactly as many steps as were counted, and stores the common
    // answer.
    const GameObject* gameObject = this;
    for (int i = 0; i < count; ++i, gameObject = ParentGameObject(*gameObject))
        gameObject->m_ActiveCache = active ? 1 : 0;
    return active;
}

// Reads the flags alone and stores nothing. Unlike IsActive, it does not treat persistent objects
// as inactive, so the two can differ for them.
bool GameObject::IsActiveIgnoringCache() const
{
    int step = 0;
    for (const GameObject* gameObject = this; gameObject != nullptr; gameObject = ParentGameObject(*gameObject))
        if (!gameObject->m_IsActive || ++step > Transform::kMaxAncestorWalk)
            return false;
    return true;
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(0);
}

void GameObject::Activate()
{
    if (IsActive())
        return;
    if (IsDestroying())
    {
        ErrorStringObject("GameObjects can not be made active when they are being destroyed.", GetInstanceID());
        return;
    }
    // Set before the walk, which works out the new state from this flag. Under an inactive parent
    // the state stays 0, so no component is awakened now; that happens when the parent becomes
    // active.
    m_IsActive = true;
    ActivateAwakeRecursively(0);
}

void GameObject::Deactivate(int operation)
{
    // This call also fills the cache, giving the walk an old answer of 1 to compare with the new
    // 0. An object that is already inactive through a parent just loses its flag, and its
    // components are told nothing.
    if (IsActive())
    {
        m_IsActive = false;
        ActivateAwakeRecursively(operation);
    }
    else
        m_IsActive = false;
}

// Awakening waits until the whole subtree is walked, so a component that wakes can rely on the new
// active state of the objects below it. On deactivation the queue stays empty, as nothing below an
// inactive object is active.
void GameObject::ActivateAwakeRecursively(int operation)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    ActivateAwakeRecursivelyInternal(operation, queue);
    queue.AwakeInExecutionOrder(kActivateAwakeFromLoad);
}

// Works out this object's state anew, handles the children and then its own components. The
// parent's cache is already renewed when a child is visited, so a child's IsActive stops one step
// up.
void GameObject::ActivateAwakeRecursivelyInternal(int operation, AwakeFromLoadQueue& queue)
{
    // Components are called during the walk and may try to switch an object that is still being
    // walked. That inner request is refused with an error, as it would change the state the outer
    // walk is working from.
    if ((m_ActivationState &
         (kActivatingChildren | kActivatingComponents | kDeactivatingChildren | kDeactivatingComponents)) != 0)
    {
        ErrorStringObject("GameObject is already being activated or deactivated.", GetInstanceID());
        return;
    }

    bool changed;
    bool active;
    if (m_ActiveCache == kActiveNotComputed)
    {
        active = IsActive();
        // Without an earlier answer there is nothing to compare, so the first evaluation counts as
        // a change and the components are told of it.
        changed = true;
    }
    else
    {
        // When a parent is switched off, a child with its flag on goes from 1 to 0 and counts as
        // changed. A child whose own flag is off goes from 0 to 0, so its components are not told
        // a second time.
        const bool wasActive = m_ActiveCache != 0;
        m_ActiveCache = kActiveNotComputed;
        active = IsActive();
        changed = active != wasActive;
    }

    m_ActivationState = active ? kActivatingChildren : kDeactivatingChildren;

    if (Transform* transform = GetTransformPtr())
    {
        // Children are visited even when this object's state did not change. The count is read
        // again at each step because components deactivated below may alter the children.
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            Transform* child = transform->GetChild(i);
            if (child != nullptr && child->GetGameObjectPtr() != nullptr)
                child->GetGameObjectPtr()->ActivateAwakeRecursivelyInternal(operation, queue);
        }
    }

    // On deactivation the children's components have been told by now, so they hear of it before
    // this object's own.
    if (changed)
    {
        m_ActivationState = active ? kActivatingComponents : kDeactivatingComponents;
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Component* component = m_Component[i].component;
            if (active)
            {
                component->SetGameObjectInternal(this);
                queue.Add(*component);
            }
            else
                component->Deactivate(operation);
        }
        if (active)
            RefreshActiveListNode();
        else
            m_ActiveListNode.RemoveFromList();
    }
    m_ActivationState = 0;
}

// Runs the walk without touching the object's own flag, for a state that may have changed through
// the parents. If no answer was ever computed, nothing rests on an old one and the next IsActive
// works it out.
void GameObject::ReevaluateActivation()
{
    if (m_ActiveCache != kActiveNotComputed)
        ActivateAwakeRecursively(0);
}

void GameObject::WillDestroyGameObject()
{
    // Set before the components are told, so the state already stands while they react.
    m_ActivationState = kBeingDestroyed;
    for (size_t i = 0; i < m_Component.size(); ++i)
        m_Component[i].component->WillDestroyGameObject();
}

// Unlinks first, so the node can move from one list to the other and never stands in both. An
// inactive object ends up in neither.
void GameObject::RefreshActiveListNode()
{
    m_ActiveListNode.RemoveFromList();
    if (s_ActiveLists == nullptr || !IsActive())
        return;
    (m_Tag != 0 ? s_ActiveLists->tagged : s_ActiveLists->untagged).push_back(m_ActiveListNode);
}

// Layers, tags and messages -------------------------------------------------------------------------------

void GameObject::SetLayer(uint32_t layer)
{
    // The layer 31 is accepted and 32 is not. A negative value converted by the caller turns into
    // a large unsigned one and is refused as well; the old layer then stays and no message goes
    // out.
    if (layer >= 32)
    {
        ErrorStringObject("A game object can only be in one layer. The layer needs to be in the range [0...31]",
                          GetInstanceID());
        return;
    }
    // Stored before the message, so handlers read the new layer. The message is sent even when the
    // value is the same as before.
    m_Layer = layer;
    MessageData data;
    SendMessage(kLayersChanged, data);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    // An object outside the lists needs nothing here: activation files it by the tag it has then.
    // A listed one going from tag 0 to 5 moves from the untagged to the tagged list; from 5 to 7
    // it goes to the end of the tagged one.
    if (m_ActiveListNode.IsInList())
        RefreshActiveListNode();
}

// Joins the components' masks with a bitwise or: 1 and 4 give 5. Components hear of it only when
// the union changes, so adding one whose bits are already covered notifies nobody, the new one
// included. During destruction the mask stays 0 and the components are not asked.
void GameObject::UpdateSupportedMessages()
{
    const uint32_t previous = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (IsDestroying())
        return;
    uint32_t mask = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
        mask |= m_Component[i].component->GetSupportedMessages();
    m_SupportedMessages = mask;
    if (mask != previous)
        for (size_t i = 0; i < m_Component.size(); ++i)
            m_Component[i].component->SupportedMessagesDidChange(mask);
}

void GameObject::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    // The restriction only logs a warning; the message is delivered all the same.
    if ((GetScriptCallRestrictions() & kForbidSendMessage) != 0)
        WarningStringObject("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate",
                            GetInstanceID());

    // A handler may destroy this game object or any of its components. Nothing of a destroyed game object
    // is read after a delivery: its instance ID is never handed out again, so a failed lookup means it is
    // gone. Components are read from the live list at every step.
    const InstanceID selfID = GetInstanceID();
    const MessageHandler& handler = MessageHandler::Get();
    size_t i = 0;
    while (i < m_Component.size())
    {
        // Copied, because a handler may grow or shrink the list and leave a reference into it
        // dangling.
        const ComponentPair pair = m_Component[i];
        if (!handler.HasMessageCallback(static_cast<RuntimeTypeIndex>(pair.typeIndex), message))
        {
            ++i;
            continue;
        }
        // Read before the delivery, as the receiver may be gone after it. With the list A, B, C,
        // if B at index 1 removes itself, C moves to index 1 and is next. If B removes A instead,
        // B is found at 0 and the delivery also goes on with C, now at 1.
        const InstanceID receiverID = pair.component->GetInstanceID();
        handler.HandleMessage(static_cast<RuntimeTypeIndex>(pair.typeIndex), pair.component, message, data);
        if (!IsStillAlive(this, selfID))
            return;
        i = IndexAfterReceiver(m_Component, i, receiverID,
                               [](const ComponentPair& entry) { return entry.component->GetInstanceID(); });
    }
}

// Two questions per component: whether its class has a callback for the message at all, then
// whether this particular component would take it. Nothing is delivered, and the first yes ends
// the search.
bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    const MessageHandler& handler = MessageHandler::Get();
    for (const ComponentPair& pair : m_Component)
    {
        const RuntimeTypeIndex index = static_cast<RuntimeTypeIndex>(pair.typeIndex);
        if (handler.HasMessageCallback(index, message) && handler.WillHandleMessage(pair.component, index, message))
            return true;
    }
    return false;
}

// Serialization and load repair ----------------------------------------------------------------------------

namespace
{
// The stored pair of class version 4 and below: a class ID (ignored) and the component.
struct StoredComponentPairV4
{
    int32_t classID = 0;
    PPtr<Component> component;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(classID, "first");
        transfer.Transfer(component, "second");
    }
};

// Gives null when the object is not a component. The current list format keeps such an entry as
// null until CheckConsistency removes it, while the reader for version 4 and below drops it at
// once.
Component* ResolveComponent(InstanceID instanceID, TransferInstructionFlags flags)
{
    return object_cast<Component>(ResolveReferenceForTransfer(instanceID, flags));
}

// Moves what hangs on `from` over to `into`: its place under its parent (when `into` has none) and its
// children; with takeValues also its local position, rotation and scale. Load repair merges before any
// transform of the load is awake, so neither may have its tree's block yet: values are then the stored ones
// (which the block takes when it is built), and reparenting builds the blocks it needs.
void MergeTransformInto(Transform& from, Transform& into, bool takeValues)
{
    from.SyncSerializedTRS();
    // The values are read before anything is reparented, since reparenting may build a hierarchy
    // block for either transform.
    const Vector3f position = from.GetSerializedLocalPosition();
    const Quaternionf rotation = from.GetSerializedLocalRotation();
    const Vector3f scale = from.GetSerializedLocalScale();
    if (Transform* parent = from.GetParent(); parent != nullptr && into.GetParent() == nullptr)
    {
        const int index = from.GetSiblingIndex();
        if (into.SetParent(parent, Transform::kLocalPositionStays))
            into.SetSiblingIndex(index);
    }
    // A child that moves away leaves the list of `from`, so the next one slides into the same
    // index and i stays. It advances only past a child that remains. With children a, into, b: a
    // moves, into is passed over at index 0, b moves from index 1.
    for (int i = 0; i < from.GetChildrenCount();)
    {
        Transform* child = from.GetChild(i);
        if (child != &into && child->SetParent(&into, Transform::kLocalPositionStays))
            continue;
        ++i;
    }
    if (takeValues)
    {
        // The reparenting above may have given `into` a block by now; then its values go through
        // the live setters, otherwise into the stored ones.
        if (into.HasHierarchy())
        {
            into.SetLocalPosition(position);
            into.SetLocalRotation(rotation);
            into.SetLocalScale(scale);
        }
        else
            into.SetSerializedTRS(position, rotation, scale);
        // A position of (3, 4, 5) also becomes an anchored position of (3, 4).
        if (into.Is<UI::RectTransform>())
            static_cast<UI::RectTransform&>(into).SetAnchoredPositionDirect(Vector2f(position.x, position.y));
    }
}
} // namespace

// Only the reference is transferred. The type index is taken from the resolved component instead,
// so it follows the class the component has in this run.
template <class TransferFunction> void ComponentPair::Transfer(TransferFunction& transfer)
{
    PPtr<Component> reference(component);
    transfer.Transfer(reference, "component");
    if (transfer.IsReading() || transfer.IsWritingBack())
    {
        component = ResolveComponent(reference.GetInstanceID(), transfer.GetFlags());
        typeIndex = component != nullptr ? static_cast<int32_t>(component->GetRuntimeTypeIndex()) : 0;
    }
}

template <class TransferFunction> void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    // An in-memory copy leaves the target's component list alone, matching Component::Transfer,
    // which keeps the copy's own game object.
    if ((transfer.GetFlags() & TransferCopyInMemory) == 0)
    {
        // The version test is compiled for SafeBinaryRead alone; the other transfers handle the
        // current layout without it.
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        {
            if (transfer.IsVersionAtMost(4))
            {
                dynamic_array<StoredComponentPairV4> stored(kMemTempAlloc);
                transfer.Transfer(stored, "m_Component", MetaHideInEditor | MetaFollowReference | 0x10000000);
                m_Component.clear();
                for (StoredComponentPairV4& pair : stored)
                    if (Component* component = ResolveComponent(pair.component.GetInstanceID(), transfer.GetFlags()))
                        m_Component.push_back({static_cast<int32_t>(component->GetRuntimeTypeIndex()), component});
            }
            else
                transfer.Transfer(m_Component, "m_Component", MetaHideInEditor | MetaFollowReference | 0x10000000);
        }
        else
            transfer.Transfer(m_Component, "m_Component", MetaHideInEditor | MetaFollowReference | 0x10000000);
        // The entries were replaced without the list methods, so the kept transform has to be
        // looked up again.
        if (transfer.IsReading() || transfer.IsWritingBack())
            ComponentListChanged();
    }
    transfer.Transfer(m_Layer, "m_Layer");
    // Goes through a temporary string, because the member keeps its text under the object's own
    // memory label; it is assigned back only when reading.
    core::string name(m_Name.c_str(), kMemString);
    transfer.Transfer(name, "m_Name");
    if (transfer.IsReading())
        m_Name.assign(name.c_str(), GetMemoryLabel());
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
    // Comes after the stored flag is read and overrides it: a persistent object stored with class
    // version 3 or below is active whatever the data says.
    if (transfer.IsReading() && transfer.IsVersionAtMost(3) && IsPersistent())
        m_IsActive = true;
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(GameObject)

namespace
{
// An object that is not in memory still counts when the persistent manager can load it, so
// CheckConsistency does not drop such an entry.
bool IsRegisteredOrLoadable(InstanceID instanceID)
{
    if (Object::IDToPointer(instanceID) != nullptr)
        return true;
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr && manager->CanLoadObject(instanceID);
}

// Fills up to three text arguments; surplus ones are ignored by snprintf. Text beyond 1023
// characters is cut off, so a very long object name cannot overrun the buffer.
core::string Message(const char* format, const char* a, const char* b = "", const char* c = "")
{
    char buffer[1024];
    snprintf(buffer, sizeof(buffer), format, a, b, c);
    return core::string(buffer);
}
} // namespace

// Repairs the loaded list in passes whose order matters: duplicates go first, then null and
// unloadable entries, because the passes after that read every component without testing for null.
// Type indices and owners are put right before the transforms are counted.
void GameObject::CheckConsistency()
{
    Super::CheckConsistency();
    const InstanceID self = GetInstanceID();
    // While the repair below changes the list, the transform is looked up.
    m_TransformKept = false;

    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (m_Component[i].component == nullptr)
            continue;
        // The first entry of a component stays and later ones go, without advancing j after an
        // erase: T, A, T, A, A becomes T, A.
        for (size_t j = i + 1; j < m_Component.size();)
        {
            if (m_Component[j].component != nullptr &&
                m_Component[j].component->GetInstanceID() == m_Component[i].component->GetInstanceID())
            {
                ErrorStringObject(Message("Object %s (named '%s') has multiple entries of the same %s component. "
                                          "Removing it!",
                                          GetClassName(), GetName(), m_Component[i].component->GetClassName())
                                      .c_str(),
                                  self);
                m_Component.erase(m_Component.begin() + j);
            }
            else
                ++j;
        }
    }

    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].component;
        if (component == nullptr || !IsRegisteredOrLoadable(component->GetInstanceID()))
        {
            ErrorStringObject("Component could not be loaded when loading game object. Cleaning up!", self);
            m_Component.erase(m_Component.begin() + i);
        }
        else
            ++i;
    }

    for (ComponentPair& pair : m_Component)
        pair.typeIndex = static_cast<int32_t>(pair.component->GetRuntimeTypeIndex());

    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = m_Component[i].component;
        // The component's own reference decides. If it names this object, the entry stands; if it
        // names none, this object adopts it; if it names another game object, the entry is removed
        // here and the component's reference is left as it is.
        GameObject* owner = component->GetGameObjectPtr();
        if (owner == this)
            ++i;
        else if (owner == nullptr)
        {
            component->SetGameObjectInternal(this);
            ErrorStringObject(
                Message("Component (%s) has a broken GameObject reference. Fixing!", component->GetClassName()).c_str(),
                self);
            ++i;
        }
        else
        {
            ErrorStringObject(Message("Failed to load component (%s)! Removing it!", component->GetClassName()).c_str(),
                              self);
            m_Component.erase(m_Component.begin() + i);
            component->SetHideFlags(61);
        }
    }

    // The entries' classes are the components' own now.
    ComponentListChanged();
    // The result counts the transforms found, not those left, so a merged pair still gives 2 and
    // is reported. A persistent object also gives 2, with both transforms left in place.
    if (EnsureUniqueTransform() > 1)
        ErrorStringObject(IsPersistent()
                              ? "Prefab has multiple Transform components! Removing them automatically would not be safe."
                              : "GameObject has multiple Transform components! Merged into single one.",
                          self);
}

// Merges all transforms into one and moves it to the front, or creates one if there is none.
// Returns how many were found: 0 means one was added. A persistent object is left unchanged as
// soon as a second one turns up, so its count stops at 2.
int GameObject::EnsureUniqueTransform()
{
    int found = 0;
    int surviving = -1;
    bool mergedDifferentClasses = false;
    for (size_t i = 0; i < m_Component.size();)
    {
        Transform* transform = object_cast<Transform>(m_Component[i].component);
        if (transform == nullptr)
        {
            ++i;
            continue;
        }
        ++found;
        if (surviving == -1)
        {
            surviving = static_cast<int>(i);
            ++i;
            continue;
        }
        if (IsPersistent())
            return found;
        Transform* kept = static_cast<Transform*>(m_Component[surviving].component);
        Transform* merged = transform;
        bool takeValues = false;
        // Only the first pair of different classes passes on its values, whichever of the two
        // stays. Transforms merged otherwise hand over just their parent, if the kept one has
        // none, and their children.
        if (kept->GetType() != transform->GetType() && !mergedDifferentClasses)
        {
            // The more derived transform (the one with a layout of its own) stays.
            if (transform->GetType()->IsDerivedFrom(kept->GetType()))
            {
                std::swap(kept, merged);
                surviving = static_cast<int>(i);
            }
            takeValues = true;
            mergedDifferentClasses = true;
        }
        // Merged while both are still listed and alive; after the removal below, the merged
        // transform no longer has a game object.
        MergeTransformInto(*merged, *kept, takeValues);
        // Looked up again because a swap makes the merged transform the earlier one. For
        // Transform, A, RectTransform the index is 0: the removal shifts the survivor from 2 to 1,
        // and the scan goes on at 2, the end of the list.
        const int mergedIndex = GetComponentIndex(merged);
        RemoveComponentAtIndex(mergedIndex);
        if (mergedIndex < surviving)
            --surviving;
        DestroyObjectByInstanceID(merged->GetInstanceID(), false);
        i = static_cast<size_t>(std::max(surviving + 1, mergedIndex));
    }
    if (surviving == -1)
    {
        ErrorStringObject("Transform component could not be found on game object. Adding one!", GetInstanceID());
        Transform* transform = static_cast<Transform*>(Object::Produce(TypeOf<Transform>(), TypeOf<Transform>(),
                                                                      kInstanceIDNone, GetMemoryLabel(),
                                                                      kCreateObjectDefault));
        transform->Reset();
        // Put at the front, where the reordering below also places a surviving transform.
        AddComponentAtFront(transform);
        transform->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return found;
    }
    if (surviving != 0)
    {
        // Copied before the erase overwrites its place. The other components keep their order: A,
        // B, T becomes T, A, B.
        const ComponentPair pair = m_Component[surviving];
        m_Component.erase(m_Component.begin() + surviving);
        m_Component.insert(m_Component.begin(), pair);
        ComponentListChanged();
    }
    return found;
}
