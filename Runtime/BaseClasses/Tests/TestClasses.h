#pragma once
// Classes that exist only in the object-model tests, registered with the engine by the test harness.

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NamedObject.h"

// What test components saw, in order ("<game object>:<event>").
std::vector<std::string>& Journal();

extern MessageIdentifier kTestNativeMessage; // options 0
extern MessageIdentifier kTestScriptMessage; // options 1
extern MessageIdentifier kTestIntMessage;    // options 0, parameter int

// Listed by TestSealedObject only.
extern AttributeType kTestMarkerAttribute;

class TestNamedObject : public NamedObject
{
    ZORVA_DECLARE_OBJECT(TestNamedObject, NamedObject)
public:
    TestNamedObject(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};

// Two siblings registered in reverse name order, and a sealed class.
class TestSiblingBase : public Object
{
    ZORVA_DECLARE_OBJECT(TestSiblingBase, Object)
public:
    TestSiblingBase(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
};
class TestSiblingZeta : public TestSiblingBase
{
    ZORVA_DECLARE_OBJECT(TestSiblingZeta, TestSiblingBase)
public:
    TestSiblingZeta(MemLabelId label, ObjectCreationMode mode) : TestSiblingBase(label, mode) {}
};
class TestSiblingAlpha : public TestSiblingBase
{
    ZORVA_DECLARE_OBJECT(TestSiblingAlpha, TestSiblingBase)
public:
    TestSiblingAlpha(MemLabelId label, ObjectCreationMode mode) : TestSiblingBase(label, mode) {}
};
class TestSealedObject : public Object
{
    ZORVA_DECLARE_OBJECT(TestSealedObject, Object)
public:
    TestSealedObject(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
};

class TestGlobalManager : public GlobalGameManager
{
    ZORVA_DECLARE_OBJECT(TestGlobalManager, GlobalGameManager)
public:
    TestGlobalManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
};

// Records activation, deactivation and the test messages; `onMessage` runs inside every handler.
class RecordingComponent : public Component
{
    ZORVA_DECLARE_OBJECT(RecordingComponent, Component)
public:
    RecordingComponent(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(int operation) override;
    uint32_t GetSupportedMessages() override { return supportedMessages; }
    void SupportedMessagesDidChange(uint32_t mask) override { lastMaskSeen = mask; }

    void Record(const std::string& event);

    std::function<void(RecordingComponent&)> onMessage;
    std::function<void(RecordingComponent&)> onDeactivate;
    uint32_t supportedMessages = 0;
    uint32_t lastMaskSeen = 0xFFFFFFFFu;
    int lastInt = 0;

private:
    void OnNative();
    void OnScript();
    void OnInt(int value);
    void OnLayersChanged();
    void OnDidRemoveComponent(Component* removed);
};

// Registers no handler of its own: it inherits RecordingComponent's.
class RecordingDerived : public RecordingComponent
{
    ZORVA_DECLARE_OBJECT(RecordingDerived, RecordingComponent)
public:
    RecordingDerived(MemLabelId label, ObjectCreationMode mode) : RecordingComponent(label, mode) {}
};

// Handles messages only through a generic callback, as script components do.
class GenericReceiver : public Component
{
    ZORVA_DECLARE_OBJECT(GenericReceiver, Component)
public:
    GenericReceiver(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass();

    bool willHandle = true;
    std::vector<int> received;
};
