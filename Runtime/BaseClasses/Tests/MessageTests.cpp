/*
 * Covers messages from numbering to delivery. Identifiers are sorted and numbered, with those that
 * use the notification mask first, and the numbers are what handlers look messages up by. The
 * later tests send messages to game objects and read the result from the shared journal, from
 * values kept by the components, or from the list a generic receiver fills. The last two change
 * the game object from inside a handler, where the delivery loop has to notice components that
 * vanish or appear.
 */
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Tests/TestClasses.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Keeps the entries that end with the given text, whatever object wrote them. The size check comes
// first so that the subtraction can't wrap around on a short entry. For "go:native" and ":native"
// the comparison starts at 9 - 7 = 2.
std::vector<std::string> Delivered(const char* message)
{
    std::vector<std::string> result;
    for (const std::string& entry : Journal())
        if (entry.size() > std::strlen(message) &&
            entry.compare(entry.size() - std::strlen(message), std::string::npos, message) == 0)
            result.push_back(entry);
    return result;
}

struct Declaration
{
    const char* name;
    uint32_t options;
};

struct NumberingCase
{
    std::vector<Declaration> declarations; // in registration order
    // Lined up with the declarations, not with the sorted order: entry i is the ID that
    // declaration i must receive.
    std::vector<int> expectedIDs;          // per declaration
    uint32_t expectedMaskCount;
};

class MessageNumbering : public ::testing::TestWithParam<NumberingCase>
{
};

// Identifiers numbered outside the global list: they still join it at start-up, but these tests only
// number their own array.
TEST_P(MessageNumbering, MaskMessagesComeFirstThenEachGroupByName)
{
    const NumberingCase& test = GetParam();
    // Owns the identifiers and keeps registration order, while the list holds bare pointers that
    // get sorted. Each identifier is allocated separately, so its address stays the same as the
    // vector grows.
    std::vector<std::unique_ptr<MessageIdentifier>> identifiers;
    dynamic_array<MessageIdentifier*> list(kMemTempAlloc);
    for (const Declaration& declaration : test.declarations)
    {
        identifiers.push_back(std::make_unique<MessageIdentifier>(declaration.name, declaration.options));
        list.push_back(identifiers.back().get());
    }
    EXPECT_EQ(test.expectedMaskCount, MessageIdentifier::SortAndNumber(list));
    for (size_t i = 0; i < identifiers.size(); ++i)
        EXPECT_EQ(test.expectedIDs[i], identifiers[i]->messageID) << identifiers[i]->name;
    // Sorting also rearranges the list itself, so a message's ID is its position there.
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(static_cast<int>(i), list[i]->messageID);
}

// Mask messages are those whose options contain the bit of value 8. In the first case OnB (9) and
// OnC (8) have it and take 0 and 1, and OnA (1) follows with 2. Read in declaration order that is
// 0, 2, 1, with a mask count of 2.
INSTANTIATE_TEST_SUITE_P(Cases, MessageNumbering,
                         ::testing::Values(NumberingCase{{{"OnB", 9}, {"OnA", 1}, {"OnC", 8}}, {0, 2, 1}, 2},
                                           NumberingCase{{{"OnZ", 0}, {"OnY", 5}, {"OnX", 13}}, {2, 1, 0}, 1},
                                           // Byte order: capitals before lower case.
                                           NumberingCase{{{"onA", 1}, {"OnB", 1}}, {1, 0}, 0},
                                           // Equal names keep separate, adjacent IDs in registration order.
                                           NumberingCase{{{"OnSame", 1}, {"OnAlone", 1}, {"OnSame", 1}}, {1, 0, 2}, 0},
                                           NumberingCase{{}, {}, 0}));

TEST(MessageConflicts, DifferentOptionsAndParametersAreReportedOnce)
{
    // The first pair shares a parameter type and differs in options, the second the other way
    // round, so each kind of conflict is caught on its own. Options 1 and 9 also put the first
    // pair in different groups, and the conflict must be found all the same.
    MessageIdentifier first("OnConflict", 1, TypeOf<int>());
    MessageIdentifier options("OnConflict", 9, TypeOf<int>());
    MessageIdentifier parameter("OnOther", 0, TypeOf<int>());
    MessageIdentifier otherParameter("OnOther", 0, TypeOf<float>());
    dynamic_array<MessageIdentifier*> list(kMemTempAlloc);
    for (MessageIdentifier* message : {&first, &options, &parameter, &otherParameter})
        list.push_back(message);

    LogCapture log;
    MessageIdentifier::SortAndNumber(list);
    EXPECT_EQ(1, log.Count("There are conflicting options of the message: OnConflict"));
    EXPECT_EQ(0, log.Count("There are conflicting definitions of the message: OnConflict"));
    EXPECT_EQ(1, log.Count("There are conflicting definitions of the message: OnOther. The parameter of one message "
                           "has to be the same across all definitions of that message."));
    EXPECT_EQ(0, log.Count("There are conflicting options of the message: OnOther"));
}

class MessageTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Journal().clear();
    }
};

TEST_F(MessageTest, EngineMessagesAreNumberedWithTheMaskMessagesFirst)
{
    const dynamic_array<MessageIdentifier*>& messages = GetMessageList();
    const uint32_t maskCount = GetMaskMessageCount();
    // Mask messages hold the lowest IDs, 0 to maskCount - 1, and there may be at most 32 of them.
    EXPECT_LE(maskCount, 32u);
    EXPECT_EQ(messages.size(), MessageHandler::Get().GetMessageCount());
    for (size_t i = 0; i < messages.size(); ++i)
    {
        EXPECT_EQ(static_cast<int>(i), messages[i]->messageID);
        EXPECT_EQ(i < maskCount, (messages[i]->options & MessageIdentifier::kUseNotificationMask) != 0);
        // Names are in order within each group but start over where the second group begins, so
        // the pair at maskCount is not compared. Equal names are allowed, hence "less or equal"
        // below.
        if (i > 0 && i != maskCount)
        {
            EXPECT_LE(std::strcmp(messages[i - 1]->name, messages[i]->name), 0);
        }
        EXPECT_EQ(messages[i], &MessageHandler::Get().GetMessageByID(static_cast<int>(i)));
    }
}

TEST_F(MessageTest, HandlersAreInheritedAndGenericCallbacksTakeOnlyScriptMessages)
{
    const MessageHandler& handler = MessageHandler::Get();
    const RuntimeTypeIndex base = TypeOf<RecordingComponent>()->runtimeTypeIndex;
    const RuntimeTypeIndex derived = TypeOf<RecordingDerived>()->runtimeTypeIndex;
    const RuntimeTypeIndex generic = TypeOf<GenericReceiver>()->runtimeTypeIndex;
    const RuntimeTypeIndex plain = TypeOf<Component>()->runtimeTypeIndex;

    struct Row
    {
        RuntimeTypeIndex classIndex;
        const MessageIdentifier* message;
        bool handles;
    };
    // The derived class handles the native message through its base. The generic receiver gets the
    // script message but not the native one, and a plain component handles neither message it is
    // asked about.
    const Row rows[] = {
        {base, &kTestNativeMessage, true},     {base, &kTestScriptMessage, true},
        {derived, &kTestNativeMessage, true},  {derived, &kTestIntMessage, true},
        {generic, &kTestNativeMessage, false}, {generic, &kTestScriptMessage, true},
        {plain, &kTestScriptMessage, false},   {plain, &kLayersChanged, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.handles, handler.HasMessageCallback(row.classIndex, *row.message))
            << GetTypeByIndex(row.classIndex)->className << " / " << row.message->name;
}

TEST_F(MessageTest, GameObjectDeliversOnlyToComponentsWhoseClassHandlesTheMessage)
{
    GameObject& go = NewGameObject("go");
    RecordingComponent& recorder = AddComponent<RecordingComponent>(go);
    RecordingDerived& derived = AddComponent<RecordingDerived>(go);
    GenericReceiver& generic = AddComponent<GenericReceiver>(go);
    Journal().clear();

    MessageData data;
    // The value travels with its type, which matches the parameter of the message. Both recording
    // components read back 41, and the generic receiver gets nothing because this is not a script
    // message.
    data.SetData(41, TypeOf<int>());
    go.SendMessage(kTestIntMessage, data);
    EXPECT_EQ((std::vector<std::string>{"go:int", "go:int"}), Journal());
    EXPECT_EQ(41, recorder.lastInt);
    EXPECT_EQ(41, derived.lastInt);
    EXPECT_TRUE(generic.received.empty());

    MessageData none;
    // Sent through one component, the message still reaches the others on its game object: the
    // generic receiver records its ID.
    recorder.SendMessage(kTestScriptMessage, none);
    EXPECT_EQ(std::vector<int>{kTestScriptMessage.messageID}, generic.received);

    EXPECT_TRUE(go.WillHandleMessage(kTestNativeMessage));
    // This object's generic receiver is the one component that could take the message, so the
    // answer follows its willHandle flag. The native message stays refused even when the flag is
    // on, as the class has no callback for it.
    GameObject& lonely = NewGameObject("lonely");
    GenericReceiver& unwilling = AddComponent<GenericReceiver>(lonely);
    unwilling.willHandle = false;
    EXPECT_FALSE(lonely.WillHandleMessage(kTestScriptMessage));
    unwilling.willHandle = true;
    EXPECT_TRUE(lonely.WillHandleMessage(kTestScriptMessage));
    EXPECT_FALSE(lonely.WillHandleMessage(kTestNativeMessage));

    // Goes to the one object, without a game object delivering it. The journal already holds
    // earlier entries, so the last one is checked.
    Object::SendMessageToSelf(&recorder, kTestNativeMessage, none);
    EXPECT_EQ("go:native", Journal().back());

    DestroyGameObject(lonely);
    DestroyGameObject(go);
}

TEST_F(MessageTest, SendingWhileForbiddenWarnsAndStillDelivers)
{
    GameObject& go = NewGameObject("go");
    AddComponent<RecordingComponent>(go);
    Journal().clear();
    // The call returns the earlier restrictions. They are put back right after the send, so the
    // rest of the test and the clean-up run without the ban.
    const uint32_t previous = SetScriptCallRestrictions(kForbidSendMessage);
    LogCapture log;
    MessageData data;
    go.SendMessage(kTestNativeMessage, data);
    SetScriptCallRestrictions(previous);
    EXPECT_EQ(1, log.Count("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate"));
    EXPECT_EQ(std::vector<std::string>{"go:native"}, Journal());
    DestroyGameObject(go);
}

// Handlers that change the game object while it delivers.
TEST_F(MessageTest, DeliveryStopsWhenAHandlerDestroysTheGameObject)
{
    GameObject& go = NewGameObject("go");
    RecordingComponent& first = AddComponent<RecordingComponent>(go);
    AddComponent<RecordingComponent>(go);
    // The first handler destroys the object that is delivering, so the second component must not
    // be called. After SendMessage returns, go and first refer to destroyed objects, and for that
    // reason the test ends without destroying anything.
    first.onMessage = [this](RecordingComponent& self) { DestroyGameObject(self.GetGameObject()); };
    Journal().clear();
    MessageData data;
    go.SendMessage(kTestNativeMessage, data);
    // Filtered by message, so entries written by the destruction itself don't count.
    EXPECT_EQ(std::vector<std::string>{"go:native"}, Delivered(":native"));
}

TEST_F(MessageTest, DeliveryFollowsComponentsRemovedOrAddedByHandlers)
{
    GameObject& go = NewGameObject("go");
    RecordingComponent& a = AddComponent<RecordingComponent>(go);
    RecordingComponent& b = AddComponent<RecordingComponent>(go);
    RecordingComponent& c = AddComponent<RecordingComponent>(go);
    RecordingComponent* added = nullptr;

    // a destroys itself, b destroys c: b still gets the message, c does not; b adds d, which gets it.
    a.onMessage = [this](RecordingComponent& self) { DestroyComponent(self); };
    // Destroys a component that delivery has not reached yet, then adds one at the end of the
    // list. Delivery must skip the first and still arrive at the second.
    b.onMessage = [&](RecordingComponent& self)
    {
        DestroyComponent(c);
        added = &AddComponent<RecordingComponent>(self.GetGameObject());
        self.onMessage = nullptr;
    };
    Journal().clear();
    MessageData data;
    go.SendMessage(kTestNativeMessage, data);

    ASSERT_NE(nullptr, added);
    EXPECT_EQ(3u, Delivered(":native").size()) << "a, b and the added component each once";
    // One is taken off for the transform at index 0. The list went from transform, a, b, c to
    // transform, b, added, so b moved from index 2 to 1 and the new component follows at 2.
    EXPECT_EQ(2, go.GetComponentCount() - 1);
    EXPECT_EQ(&b, &go.GetComponentAtIndex(1));
    EXPECT_EQ(added, &go.GetComponentAtIndex(2));
    DestroyGameObject(go);
}
} // namespace
