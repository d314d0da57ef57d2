// The player connection's message routing over a back end that records what it is asked.
#include "ScriptAPI/Core/Tests/ScriptLoggingFixture.h"

#include "ScriptAPI/Core/PlayerConnection.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"

#include <string>
#include <vector>

namespace connectiontests
{
namespace PC = ZorvaEngine::Networking::PlayerConnection;

// Outside the back end: collector memory runs no destructors.
std::vector<std::string> g_BackendCalls;

// Records every operation; a poll can deliver one pending message.
class RecordingBackend final : public Tarvik::Object, public ZorvaEngine::IPlayerConnectionBackend
{
    TARVIK_CLASS(RecordingBackend, Tarvik::Object)

public:
    RecordingBackend() = default;
    void Initialize() override { calls.push_back("Initialize"); }
    void DisconnectAll() override { calls.push_back("DisconnectAll"); }
    // The payload is left out of the record and never touched, so a test may send a null array;
    // only the identifier and the player number can be compared afterwards.
    void SendMessage(Tarvik::Guid id, Tarvik::Array<uint8_t>*, int32_t playerId) override
    {
        calls.push_back("Send " + id.ToString()->ToUtf8() + " to " + std::to_string(playerId));
    }
    void Poll() override
    {
        // Counted before the delivery, so a poll without a message counts too. The delivery then
        // enters the connection's static message callback from inside the poll, so the handlers
        // run before Poll returns.
        ++polls;
        if (deliverOnPoll != nullptr)
            PC::PlayerConnection::MessageCallbackInternal(nullptr, 0, 1, deliverOnPoll);
        // One assignment stands for one message: later polls deliver nothing until a test sets the
        // field again.
        deliverOnPoll = nullptr;
    }
    void Register(Tarvik::Guid id) override { calls.push_back("Register " + id.ToString()->ToUtf8()); }
    void Unregister(Tarvik::Guid id) override { calls.push_back("Unregister " + id.ToString()->ToUtf8()); }
    bool IsConnected() override { return false; }

    // Lets tests read the list through the back end although its storage is the global one; two
    // back ends would share it.
    std::vector<std::string>& calls = g_BackendCalls;
    int polls = 0;
    // Identifier text of the pending message, or null when a poll has nothing to deliver.
    Tarvik::String* deliverOnPoll = nullptr;
};
} // namespace connectiontests

TARVIK_REGISTER(connectiontests::RecordingBackend, scriptlogging::kTestImage, "Tests", "RecordingBackend")
{
    r.Implements<ZorvaEngine::IPlayerConnectionBackend>();
}

namespace connectiontests
{
const char* const kId = "0f8fad5b-d9cb-469f-a165-70867728950e";

class PlayerConnectionTest : public scriptlogging::ScriptLoggingTest
{
protected:
    void SetUp() override
    {
        ScriptLoggingTest::SetUp();
        // The list is global and outlives a single test, so it is emptied before the new back end
        // can record anything.
        g_BackendCalls.clear();
        m_Backend = Tarvik::New<RecordingBackend>();
        // The strong handles keep the back end and the connection alive for the whole test,
        // without relying on the collector finding the fixture's raw pointers.
        m_Root = Tarvik::NewStrongHandle(m_Backend);
        // Has to come before get_instance: creating the singleton already initialises the back
        // end, and that call must land in this recorder.
        PC::PlayerConnection::backendOverride = m_Backend;
        // The engine's callbacks make the singleton and reach it from then on; its enable initialises the
        // back end.
        m_Connection = PC::PlayerConnection::get_instance();
        m_ConnectionRoot = Tarvik::NewStrongHandle(m_Connection);
        EXPECT_EQ(m_Connection, PC::PlayerConnection::get_instance());
        EXPECT_EQ(ZorvaEngine::HideFlags::HideAndDontSave, m_Connection->get_hideFlags());
        EXPECT_EQ((std::vector<std::string>{"Initialize"}), m_Backend->calls);
        // Drops the "Initialize" entry just checked, so each test compares only the calls it
        // causes itself.
        m_Backend->calls.clear();
    }
    void TearDown() override
    {
        // The connection goes first, while the back end override and both handles are still in
        // place. Clearing the statics afterwards makes the next SetUp build a new singleton.
        ZorvaEngine::Object::DestroyImmediate(m_Connection);
        PC::PlayerConnection::singleton = nullptr;
        PC::PlayerConnection::backendOverride = nullptr;
        Tarvik::FreeHandle(m_ConnectionRoot);
        Tarvik::FreeHandle(m_Root);
        g_BackendCalls = {};
        ScriptLoggingTest::TearDown();
    }
    static Tarvik::Guid Id() { return Tarvik::Guid::Parse(Tarvik::String::New(kId)); }
    // Goes through the parsed Guid instead of returning kId, so expected texts have the same
    // formatting as the recorded ones.
    static std::string IdText() { return Id().ToString()->ToUtf8(); }
    // The handler notes the payload length, or -1 for a message without data. It keeps the bare
    // pointer, so the vector must outlive the registration.
    static PC::MessageCallback* Recorder(std::vector<int32_t>* heard)
    {
        return PC::MessageCallback::FromLambda<PC::MessageCallback>(
            [heard](PC::ConnectionMessage* message)
            { heard->push_back(message->data == nullptr ? -1 : message->data->Length()); });
    }

    RecordingBackend* m_Backend = nullptr;
    PC::PlayerConnection* m_Connection = nullptr;
    Tarvik::GCHandle m_Root = Tarvik::kInvalidHandle;
    Tarvik::GCHandle m_ConnectionRoot = Tarvik::kInvalidHandle;
};

TEST_F(PlayerConnectionTest, GroupsCountRegistrationsAndTheBackEndHearsTheFirstAndTheLast)
{
    std::vector<int32_t> heard;
    PC::MessageCallback* first = Recorder(&heard);
    PC::MessageCallback* second = Recorder(&heard);
    m_Connection->Register(Id(), first);
    m_Connection->Register(Id(), second);
    EXPECT_EQ((std::vector<std::string>{"Register " + IdText()}), m_Backend->calls);
    ASSERT_EQ(1, m_Connection->handlers->groups->Count());
    // Both handlers share the one group of this identifier. Its count went from 1 to 2, and the
    // second step told the back end nothing.
    EXPECT_EQ(2, (*m_Connection->handlers->groups)[0]->registrations);

    uint8_t bytes[3] = {1, 2, 3};
    PC::PlayerConnection::MessageCallbackInternal(bytes, 3, 7, Tarvik::String::New(kId));
    // One message of three bytes from player 7 reaches both handlers, hence the length 3 twice.
    EXPECT_EQ((std::vector<int32_t>{3, 3}), heard);

    // The count falls from 2 to 1: the group stays and the back end still has its single
    // "Register" entry. Only the next removal empties the group and is passed on.
    m_Connection->Unregister(Id(), first);
    EXPECT_EQ(1, m_Connection->handlers->groups->Count());
    EXPECT_EQ(1u, m_Backend->calls.size());
    m_Connection->Unregister(Id(), second);
    EXPECT_EQ(0, m_Connection->handlers->groups->Count());
    EXPECT_EQ("Unregister " + IdText(), m_Backend->calls.back());

    // The empty identifier is refused before anything changes.
    EXPECT_THROW(m_Connection->Register(Tarvik::Guid::Empty(), first), Tarvik::ThrownException);
    EXPECT_THROW(m_Connection->Send(Tarvik::Guid::Empty(), nullptr), Tarvik::ThrownException);
    EXPECT_EQ(0, m_Connection->handlers->groups->Count());
    m_Connection->Send(Id(), nullptr);
    // No player was named in the call, and the back end is then given player 0.
    EXPECT_EQ("Send " + IdText() + " to 0", m_Backend->calls.back());
}

TEST_F(PlayerConnectionTest, ConnectedPlayersReachALateHandlerFirstAndMessagesWithoutAGroupAreLogged)
{
    PC::PlayerConnection::ConnectedCallbackInternal(3);
    PC::PlayerConnection::ConnectedCallbackInternal(5);
    std::vector<int32_t> players;
    m_Connection->AddConnectedHandler(PC::PlayerIdCallback::FromLambda<PC::PlayerIdCallback>(
        [list = &players](int32_t id) { list->push_back(id); }));
    // Both players connected before the handler existed, so adding it calls it for each of them at
    // once, in order of connection.
    EXPECT_EQ((std::vector<int32_t>{3, 5}), players);
    PC::PlayerConnection::ConnectedCallbackInternal(8);
    EXPECT_EQ((std::vector<int32_t>{3, 5, 8}), players);
    PC::PlayerConnection::DisconnectedCallback(5);
    // Player 42 never connected, so this changes nothing: of 3, 5 and 8 only 5 is gone, which
    // leaves two.
    PC::PlayerConnection::DisconnectedCallback(42);
    EXPECT_EQ(2, m_Connection->connectedPlayers->Count());

    m_Log->Clear();
    PC::PlayerConnection::MessageCallbackInternal(nullptr, 0, 1, Tarvik::String::New(kId));
    EXPECT_EQ(1, static_cast<int>(m_Log->Entries().size()));
    EXPECT_EQ(1, m_Log->Count(IdText()));

    m_Connection->OnEnable(); // initialised once per object
    m_Connection->DisconnectAll();
    // A second "Initialize" from the repeated enable would show up in this list ahead of
    // "DisconnectAll".
    EXPECT_EQ((std::vector<std::string>{"DisconnectAll"}), m_Backend->calls);
}

TEST_F(PlayerConnectionTest, WaitingPollsUntilTheMessageCameAndNeverWithoutTime)
{
    // With a timeout of 0 the wait gives up before its first poll and leaves no handler group
    // behind.
    EXPECT_FALSE(m_Connection->WaitForMessage(Id(), 0));
    EXPECT_EQ(0, m_Backend->polls);
    EXPECT_EQ(0, m_Connection->handlers->groups->Count());

    m_Backend->deliverOnPoll = Tarvik::String::New(kId);
    EXPECT_TRUE(m_Connection->WaitForMessage(Id(), 60000));
    // The first poll delivers the message, so the wait ends there instead of using up its time,
    // and its own registration is gone again.
    EXPECT_EQ(1, m_Backend->polls);
    EXPECT_EQ(0, m_Connection->handlers->groups->Count());
}
} // namespace connectiontests
