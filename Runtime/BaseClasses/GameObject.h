#pragma once
// A scene entity: an ordered list of components, a layer, a tag, a name and an active flag. The first
// component of the Transform range links the game object into the hierarchy; activation walks it
// children first, so deactivation reaches the deepest components before the parent's own.

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Utilities/dynamic_array.h"

class Transform;
class AwakeFromLoadQueue;

// One entry of a game object's component list: the component's class index and the component.
struct ComponentPair
{
    int32_t typeIndex;
    Component* component;

    // Null stores the "not numbered" index.
    void Set(Component* value);
    static ComponentPair FromComponent(Component* value)
    {
        ComponentPair pair;
        pair.Set(value);
        return pair;
    }
    const RuntimeType* GetType() const;

    static const char* GetTypeString() { return "ComponentPair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

typedef IntrusiveList<class GameObject> GameObjectList;

class GameObject : public EditorExtension
{
    ZORVA_DECLARE_OBJECT(GameObject, EditorExtension)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    typedef dynamic_array<ComponentPair> Container;

    // Bits of the activation state.
    enum ActivationState : int32_t
    {
        kActivatingChildren = 1,
        kActivatingComponents = 2,
        kDeactivatingChildren = 4,
        kDeactivatingComponents = 8,
        kBeingDestroyed = 16,
    };

    GameObject(MemLabelId label, ObjectCreationMode mode);
    ~GameObject() override;

    // The active lists are made and freed by the class callbacks.
    static void InitializeClass();
    static void CleanupClass();
    // Active game objects with a tag other than 0, and those with tag 0, in order of their latest refresh.
    static GameObjectList& GetActiveTaggedGameObjects();
    static GameObjectList& GetActiveUntaggedGameObjects();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // After loading: drops duplicate, unloadable and foreign components, fixes back references and
    // keeps exactly one transform, first.
    void CheckConsistency() override;
    // The number of transforms found; merges further ones unless the game object is persistent.
    int EnsureUniqueTransform();
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    // Stores the flags and passes them to every component.
    void SetHideFlags(uint32_t flags) override;

    // Component list.
    void AddComponentInternal(Component* component);
    void AddComponentAtFront(Component* component);
    void AppendComponentNoSetup(Component* component);
    // The load repair's part for a component that names this game object but that the stored list lost: it is
    // listed again, not awoken (the load awakes it with the rest, once the transform is whole). A lost transform
    // takes the place of the one the repair made for a game object it found without one; beside a transform of
    // the file it is left out, with a message.
    void RelistLostComponent(Component& component);
    void SetupComponent(Component& component);
    // Detaches the component (it is not destroyed) and tells the remaining ones.
    void RemoveComponentAtIndex(int index);
    int GetComponentCount() const { return static_cast<int>(m_Component.size()); }
    Component& GetComponentAtIndex(int index) const { return *m_Component[index].component; }
    int GetComponentIndex(const Component* component) const;
    // The first component whose class is the type or derives from it.
    Component* QueryComponentByType(const RuntimeType* type) const;
    Component* QueryComponentExactType(const RuntimeType* type) const;
    template <class T> T* QueryComponent() const { return static_cast<T*>(QueryComponentByType(TypeOf<T>())); }
    // The first component whose class is Transform or derives from it, kept as the list changes.
    Transform* GetTransformPtr() const;
    const Container& GetComponentContainer() const { return m_Component; }
    // For a caller that changes the list itself: until it calls ComponentListChanged, the transform is looked up.
    Container& GetComponentContainerInternal()
    {
        m_TransformKept = false;
        return m_Component;
    }
    // Keeps the list's transform again, after a change through GetComponentContainerInternal.
    void ComponentListChanged();

    // Copies layer, tag, active flag and name; the active state is recomputed on demand.
    void CopyPropertiesForClone(const GameObject& source);

    // Active in the hierarchy: its own flag and every parent's, never for objects inside asset files.
    bool IsActive() const;
    bool IsActiveIgnoringCache() const;
    bool IsSelfActive() const { return m_IsActive; }
    // Loading sets this before AwakeFromLoad, so the active state is computed from the loaded hierarchy.
    void MarkActiveNotComputed() { m_ActiveCache = kActiveNotComputed; }
    void SetActive(bool active);
    void Activate();
    void Deactivate(int operation);
    void ActivateAwakeRecursively(int operation);
    // After a reparenting: recomputes the hierarchy's active state when it was computed before.
    void ReevaluateActivation();
    void WillDestroyGameObject();
    bool IsDestroying() const { return (m_ActivationState & kBeingDestroyed) != 0; }
    int32_t GetActivationState() const { return m_ActivationState; }

    uint32_t GetLayer() const { return m_Layer; }
    // Starts the load of the layer word, for loops that ask many game objects in turn.
    void PrefetchLayer() const { __builtin_prefetch(&m_Layer); }
    // Layers are 0 to 31; components are told with "OnLayersChanged".
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);

    // The OR of every component's supported-messages mask.
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    void UpdateSupportedMessages();

    // Delivers to every component whose class handles the message, in list order.
    void SendMessage(const MessageIdentifier& message, MessageData& data);
    bool WillHandleMessage(const MessageIdentifier& message);

private:
    void ActivateAwakeRecursivelyInternal(int operation, AwakeFromLoadQueue& queue);
    void RefreshActiveListNode();

    enum : uint8_t
    {
        kActiveNotComputed = 255
    };

    Container m_Component;
    // The list's transform, read beside the list's own fields: most look-ups are for it, from many systems.
    Transform* m_Transform = nullptr;
    bool m_TransformKept = true;
    uint32_t m_Layer;
    uint16_t m_Tag;
    bool m_IsActive;
    mutable uint8_t m_ActiveCache;
    int32_t m_ActivationState;
    uint32_t m_SupportedMessages;
    ConstantString m_Name;
    IntrusiveListNode<GameObject> m_ActiveListNode;
};

// Messages of the component list and layers (no script delivery).
extern MessageIdentifier kLayersChanged;
extern MessageIdentifier kDidAddComponent;
extern MessageIdentifier kDidRemoveComponent;
