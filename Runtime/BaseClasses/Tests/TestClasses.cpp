/*
 * Defines and registers the classes and messages that the object-model tests share. The recording
 * component registers its handlers per message when its class is initialised, and each handler
 * writes a line to one journal, so a test can check the order of events across components. The
 * generic receiver instead takes messages through one class-wide callback.
 */
#include "Runtime/BaseClasses/Tests/TestClasses.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Tests/Support/EngineTestHarness.h"

std::vector<std::string>& Journal()
{
    // The list lives for the whole process, so a test that reads it has to clear out earlier
    // entries first.
    static std::vector<std::string> journal;
    return journal;
}

MessageIdentifier kTestNativeMessage("TestMessageNative", MessageIdentifier::kNoOptions);
MessageIdentifier kTestScriptMessage("TestMessageToScripts", MessageIdentifier::kSendToScripts);
MessageIdentifier kTestIntMessage("TestMessageInt", MessageIdentifier::kNoOptions, TypeOf<int>());

ZORVA_IMPLEMENT_OBJECT(TestNamedObject, 900001, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(TestSiblingBase, 900010, kTypeIsAbstract)
ZORVA_IMPLEMENT_OBJECT(TestSiblingZeta, 900011, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT(TestSiblingAlpha, 900012, kTypeNoFlags)
AttributeType kTestMarkerAttribute("TestMarker");
static const TypeAttribute kSealedAttributes[] = {{&kTestMarkerAttribute, "marked"}};
// The last argument is the length of kSealedAttributes and must change with it.
ZORVA_IMPLEMENT_OBJECT_FULL(TestSealedObject, 900013, kTypeIsSealed, nullptr, nullptr, nullptr, kSealedAttributes, 1)
ZORVA_IMPLEMENT_OBJECT(TestGlobalManager, 900020, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(RecordingComponent, 900030, kTypeNoFlags, &RecordingComponent::InitializeClass,
                                      nullptr, nullptr)
ZORVA_IMPLEMENT_OBJECT(RecordingDerived, 900031, kTypeNoFlags)
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(GenericReceiver, 900032, kTypeNoFlags, &GenericReceiver::InitializeClass, nullptr,
                                      nullptr)

// Zeta registers before Alpha on purpose: numbering must not depend on registration order.
ZORVA_REGISTER_TEST_CLASS(TestNamedObject)
ZORVA_REGISTER_TEST_CLASS(TestSiblingBase)
ZORVA_REGISTER_TEST_CLASS(TestSiblingZeta)
ZORVA_REGISTER_TEST_CLASS(TestSiblingAlpha)
ZORVA_REGISTER_TEST_CLASS(TestSealedObject)
ZORVA_REGISTER_TEST_CLASS(TestGlobalManager)
ZORVA_REGISTER_TEST_CLASS(RecordingComponent)
ZORVA_REGISTER_TEST_CLASS(RecordingDerived)
ZORVA_REGISTER_TEST_CLASS(GenericReceiver)

void RecordingComponent::InitializeClass()
{
    RegisterMessageCallback<&RecordingComponent::OnNative>(kTestNativeMessage);
    RegisterMessageCallback<&RecordingComponent::OnScript>(kTestScriptMessage);
    RegisterMessageCallback<&RecordingComponent::OnInt>(kTestIntMessage);
    RegisterMessageCallback<&RecordingComponent::OnLayersChanged>(kLayersChanged);
    RegisterMessageCallback<&RecordingComponent::OnDidRemoveComponent>(kDidRemoveComponent);
}

void RecordingComponent::Record(const std::string& event)
{
    Journal().push_back(std::string(GetName()) + ":" + event);
}

void RecordingComponent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The base class runs first, so the entry is written once its part is done. Loads in other
    // modes leave no entry.
    Super::AwakeFromLoad(mode);
    if (mode == kActivateAwakeFromLoad)
        Record("awake");
}

void RecordingComponent::Deactivate(int operation)
{
    Super::Deactivate(operation);
    // The entry goes in before the hook runs, so whatever the hook causes appears after it in the
    // journal. An empty std::function throws when called, hence the check.
    Record("deactivate");
    if (onDeactivate)
        onDeactivate(*this);
}

void RecordingComponent::OnNative()
{
    Record("native");
    if (onMessage)
        onMessage(*this);
}

void RecordingComponent::OnScript()
{
    Record("script");
    if (onMessage)
        onMessage(*this);
}

void RecordingComponent::OnInt(int value)
{
    // The value is kept so that a test can check the message's payload; onMessage is not run here.
    lastInt = value;
    Record("int");
}

void RecordingComponent::OnLayersChanged()
{
    Record("layers");
}

void RecordingComponent::OnDidRemoveComponent(Component* removed)
{
    Record(std::string("removed ") + removed->GetClassName());
}

void GenericReceiver::InitializeClass()
{
    // The first callback takes delivery and stores the message ID. The second answers whether the
    // receiver wants a message, and a test can turn that off through willHandle. The casts hold
    // because the pair is registered for GenericReceiver.
    MessageHandler::Get().SetClassGenericCallback(
        TypeOf<GenericReceiver>(),
        [](Object* receiver, int messageID, MessageData&)
        { static_cast<GenericReceiver*>(receiver)->received.push_back(messageID); },
        [](Object* receiver, int) { return static_cast<GenericReceiver*>(receiver)->willHandle; });
}
