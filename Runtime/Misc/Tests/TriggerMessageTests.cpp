// The trigger messages carry the physics collider. Handlers registered with that class must pass the
// message handler's parameter check even though the core declares the messages before physics exists.

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Misc/Tests/StandInComponents.h"
#include "Tests/Support/EngineTestHarness.h"

// Handles the three trigger messages as physics components will: with the collider as parameter.
class TriggerReceiver : public Component
{
    ZORVA_DECLARE_OBJECT(TriggerReceiver, Component)
public:
    TriggerReceiver(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass()
    {
        RegisterMessageCallback<&TriggerReceiver::OnTrigger>(kEnterTrigger);
        RegisterMessageCallback<&TriggerReceiver::OnTrigger>(kExitTrigger);
        RegisterMessageCallback<&TriggerReceiver::OnTrigger>(kStayTrigger);
    }
    void OnTrigger(StandInCollider*) {}
};

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(TriggerReceiver, 910300, kTypeNoFlags, &TriggerReceiver::InitializeClass, nullptr,
                                      nullptr)
ZORVA_REGISTER_TEST_CLASS(TriggerReceiver)

namespace
{
class TriggerMessageTest : public EngineTest
{
};

TEST_F(TriggerMessageTest, HandlersTakingTheColliderHandleTheTriggerMessages)
{
    const RuntimeTypeIndex receiver = TypeOf<TriggerReceiver>()->runtimeTypeIndex;
    for (const MessageIdentifier* message : {&kEnterTrigger, &kExitTrigger, &kStayTrigger})
    {
        EXPECT_EQ(TypeOf<StandInCollider>(), message->parameterType) << message->name;
        EXPECT_TRUE(MessageHandler::Get().HasMessageCallback(receiver, *message)) << message->name;
    }
}
} // namespace
