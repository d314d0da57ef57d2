#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(GameObject, 1, kTypeNoFlags, &GameObject::InitializeClass, nullptr,
                                      &GameObject::CleanupClass)

MessageIdentifier kLayersChanged("OnLayersChanged", MessageIdentifier::kNoOptions);
MessageIdentifier kDidAddComponent("OnDidAddComponent", MessageIdentifier::kNoOptions, TypeOf<Component>());
MessageIdentifier kDidRemoveComponent("OnDidRemoveComponent", MessageIdentifier::kNoOptions, TypeOf<Component>());

namespace
{
struct ActiveLists
{
    GameObjectList tagged;
    GameObjectList untagged;
};
ActiveLists* s_ActiveLists = nullptr;
} // namespace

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
    m_ActiveListNode.RemoveFromList();
}

void GameObject::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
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
    m_ActiveCache = 0;
}

void GameObject::SetName(const char* name)
{
    m_Name.assign(name != nullptr ? name : "", GetMemoryLabel());
}

void GameObject::SetHideFlags(uint32_t flags)
{
    Super::SetHideFlags(flags);
    for (size_t i = 0; i < m_Component.size(); ++i)
        m_Component[i].component->SetHideFlags(flags);
}

// Component list ------------------------------------------------------------------------------------------

void GameObject::AddComponentInternal(Component* component)
{
    m_Component.push_back(ComponentPair::FromComponent(component));
    SetupComponent(*component);
}

void GameObject::AddComponentAtFront(Component* component)
{
    m_Component.insert(m_Component.begin(), ComponentPair::FromComponent(component));
    SetupComponent(*component);
}

void GameObject::AppendComponentNoSetup(Component* component)
{
    m_Component.push_back(ComponentPair::FromComponent(component));
    component->SetGameObjectInternal(this);
}

void GameObject::SetupComponent(Component& component)
{
    component.SetGameObjectInternal(this);
    component.SetHideFlags(GetHideFlags());
    UpdateSupportedMessages();
    component.AwakeFromLoad(IsActive() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);
}

void GameObject::RemoveComponentAtIndex(int index)
{
    Component* component = m_Component[index].component;
    m_Component.erase(m_Component.begin() + index);
    component->SetGameObjectInternal(nullptr);

    MessageData data;
    data.SetData(component, TypeOf<Component>());
    SendMessage(kDidRemoveComponent, data);
    UpdateSupportedMessages();
}

int GameObject::GetComponentIndex(const Component* component) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component == component)
            return static_cast<int>(i);
    return -1;
}

Component* GameObject::QueryComponentByType(const RuntimeType* type) const
{
    for (const ComponentPair& pair : m_Component)
        if (IsDerivedFromIndex(static_cast<RuntimeTypeIndex>(pair.typeIndex), type))
            return pair.component;
    return nullptr;
}

Component* GameObject::QueryComponentExactType(const RuntimeType* type) const
{
    for (const ComponentPair& pair : m_Component)
        if (static_cast<RuntimeTypeIndex>(pair.typeIndex) == type->runtimeTypeIndex)
            return pair.component;
    return nullptr;
}

Transform* GameObject::GetTransformPtr() const
{
    return static_cast<Transform*>(QueryComponentByType(TypeOf<Transform>()));
}

void GameObject::CopyPropertiesForClone(const GameObject& source)
{
    m_Layer = source.m_Layer;
    m_Tag = source.m_Tag;
    m_IsActive = source.m_IsActive;
    m_Name = source.m_Name;
    m_ActiveCache = kActiveNotComputed;
}

// Activation ------------------------------------------------------------------------------------------------

bool GameObject::IsActive() const
{
    if (m_ActiveCache != kActiveNotComputed)
        return m_ActiveCache != 0;
    bool active = m_IsActive && !IsPersistent();
    if (active)
    {
        Transform* transform = GetTransformPtr();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        if (parent != nullptr && parent->GetGameObjectPtr() != nullptr)
            active = parent->GetGameObjectPtr()->IsActive();
    }
    m_ActiveCache = active ? 1 : 0;
    return active;
}

bool GameObject::IsActiveIgnoringCache() const
{
    for (const GameObject* gameObject = this; gameObject != nullptr;)
    {
        if (!gameObject->m_IsActive)
            return false;
        Transform* transform = gameObject->GetTransformPtr();
        Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
        gameObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    }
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
    m_IsActive = true;
    ActivateAwakeRecursively(0);
}

void GameObject::Deactivate(int operation)
{
    if (IsActive())
    {
        m_IsActive = false;
        ActivateAwakeRecursively(operation);
    }
    else
        m_IsActive = false;
}

void GameObject::ActivateAwakeRecursively(int operation)
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    ActivateAwakeRecursivelyInternal(operation, queue);
    queue.AwakeInExecutionOrder(kActivateAwakeFromLoad);
}

void GameObject::ActivateAwakeRecursivelyInternal(int operation, AwakeFromLoadQueue& queue)
{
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
        changed = true;
    }
    else
    {
        const bool wasActive = m_ActiveCache != 0;
        m_ActiveCache = kActiveNotComputed;
        active = IsActive();
        changed = active != wasActive;
    }

    m_ActivationState = active ? kActivatingChildren : kDeactivatingChildren;

    if (Transform* transform = GetTransformPtr())
    {
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            Transform* child = transform->GetChild(i);
            if (child != nullptr && child->GetGameObjectPtr() != nullptr)
                child->GetGameObjectPtr()->ActivateAwakeRecursivelyInternal(operation, queue);
        }
    }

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

void GameObject::ReevaluateActivation()
{
    if (m_ActiveCache != kActiveNotComputed)
        ActivateAwakeRecursively(0);
}

void GameObject::WillDestroyGameObject()
{
    m_ActivationState = kBeingDestroyed;
    for (size_t i = 0; i < m_Component.size(); ++i)
        m_Component[i].component->WillDestroyGameObject();
}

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
    if (layer >= 32)
    {
        ErrorStringObject("A game object can only be in one layer. The layer needs to be in the range [0...31]",
                          GetInstanceID());
        return;
    }
    m_Layer = layer;
    MessageData data;
    SendMessage(kLayersChanged, data);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    if (m_ActiveListNode.IsInList())
        RefreshActiveListNode();
}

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
        const ComponentPair pair = m_Component[i];
        if (!handler.HasMessageCallback(static_cast<RuntimeTypeIndex>(pair.typeIndex), message))
        {
            ++i;
            continue;
        }
        const InstanceID receiverID = pair.component->GetInstanceID();
        handler.HandleMessage(static_cast<RuntimeTypeIndex>(pair.typeIndex), pair.component, message, data);
        if (Object::IDToPointer(selfID) != this)
            return;
        // Go on after the receiver; when it left the list, the next component has moved into its place.
        if (i < m_Component.size() && m_Component[i].component->GetInstanceID() == receiverID)
            ++i;
        else
        {
            for (size_t j = 0; j < m_Component.size(); ++j)
                if (m_Component[j].component->GetInstanceID() == receiverID)
                    i = j + 1;
        }
    }
}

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
