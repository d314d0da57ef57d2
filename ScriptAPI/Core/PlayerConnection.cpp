/*
 * Routes messages and player events between a connection back end and the handlers that script
 * code registers. Outgoing calls go from PlayerConnection to the back end chosen by GetBackend;
 * incoming ones enter through the static callbacks, which find the singleton and pass the data to
 * its ConnectionHandlers. Message handlers are kept in one group per identifier with a
 * registration count, and that group's presence decides when the back end is told of an
 * identifier. Player handlers sit in two plain events, beside a list of connected players that is
 * replayed to newcomers. WaitForMessage combines these parts into a blocking wait.
 */
#include "ScriptAPI/Core/PlayerConnection.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cstring>

namespace ZorvaEngine::Networking::PlayerConnection
{
namespace
{
[[noreturn]] void ThrowEmptyIdentifier()
{
    Tarvik::Throw<Tarvik::ArgumentException>("The message identifier must not be empty", "messageId");
}
} // namespace

IPlayerConnectionBackend* PlayerConnection::backendOverride = nullptr;
PlayerConnection* PlayerConnection::singleton = nullptr;

// ---- Handler groups ----

MessageHandlerGroup::MessageHandlerGroup() : handlers(Tarvik::New<ConnectionMessageEvent>()) {}

Tarvik::Guid MessageHandlerGroup::get_messageId()
{
    // The identifier lives as text, so each comparison made during a search costs one parse per
    // group.
    return Tarvik::Guid::Parse(messageIdText);
}

void MessageHandlerGroup::set_messageId(Tarvik::Guid value)
{
    messageIdText = value.ToString();
}

ConnectionHandlers::ConnectionHandlers()
    : groups(Tarvik::New<Tarvik::List<MessageHandlerGroup*>>()), playerConnected(Tarvik::New<PlayerIdEvent>()),
      playerDisconnected(Tarvik::New<PlayerIdEvent>())
{
}

MessageHandlerGroup* ConnectionHandlers::FindGroup(Tarvik::Guid messageId)
{
    MessageHandlerGroup* found = nullptr;
    for (int32_t i = 0; i < groups->Count(); ++i)
    {
        MessageHandlerGroup* group = (*groups)[i];
        if (group->get_messageId() != messageId)
            continue;
        // The search goes on after a match in order to catch duplicates. With groups A, B, A,
        // looking for B returns the second, while looking for A throws at the third.
        if (found != nullptr)
            Tarvik::Throw<Tarvik::InvalidOperationException>("More than one handler group has this message identifier");
        found = group;
    }
    return found;
}

ConnectionMessageEvent* ConnectionHandlers::GetOrAddGroup(Tarvik::Guid messageId)
{
    MessageHandlerGroup* group = FindGroup(messageId);
    if (group == nullptr)
    {
        group = Tarvik::New<MessageHandlerGroup>();
        // Set before the group joins the list, because every search parses the text of the groups
        // it visits.
        group->set_messageId(messageId);
        groups->Add(group);
    }
    // Counts calls, not distinct callbacks: two registrations under one identifier give 2, whether
    // or not the callback is the same.
    ++group->registrations;
    return group->handlers;
}

void ConnectionHandlers::RemoveHandler(Tarvik::Guid messageId, MessageCallback* callback)
{
    MessageHandlerGroup* group = FindGroup(messageId);
    if (group == nullptr)
        return;
    --group->registrations;
    group->handlers->RemoveListener(callback);
    // The group goes with its last registration: from 2 the first removal leaves 1 and keeps it,
    // the second reaches 0 and drops it. PlayerConnection::Unregister reads that absence as the
    // sign to tell the back end.
    if (group->registrations <= 0)
        groups->Remove(group);
}

void ConnectionHandlers::DispatchMessage(Tarvik::Guid messageId, Tarvik::Array<uint8_t>* data, int32_t playerId)
{
    // Matches are gathered before anything is invoked, so a handler that registers or unregisters
    // changes groups without disturbing the loop that is delivering. Unlike FindGroup, this
    // accepts several groups with one identifier.
    auto* matches = Tarvik::New<Tarvik::List<MessageHandlerGroup*>>();
    for (int32_t i = 0; i < groups->Count(); ++i)
        if ((*groups)[i]->get_messageId() == messageId)
            matches->Add((*groups)[i]);
    if (matches->Count() == 0)
    {
        Debug::LogError(Tarvik::String::Concat(Tarvik::String::New("No handler is registered for the message identifier "),
                                               messageId.ToString()));
        return;
    }
    // One message object is shared by all matching groups, so a change a handler makes to it is
    // visible to the handlers after it.
    auto* message = Tarvik::New<ConnectionMessage>();
    message->playerId = playerId;
    message->data = data;
    for (int32_t i = 0; i < matches->Count(); ++i)
        (*matches)[i]->handlers->Invoke(message);
}

// ---- The connection ----

PlayerConnection::PlayerConnection()
    : handlers(Tarvik::New<ConnectionHandlers>()), connectedPlayers(Tarvik::New<Tarvik::List<int32_t>>())
{
}

PlayerConnection* PlayerConnection::get_instance()
{
    // Uses the object's own truth test instead of a pointer comparison, since a destroyed
    // singleton still leaves a non-null pointer behind.
    if (!Object::op_Implicit(singleton))
        return CreateSingleton();
    return singleton;
}

PlayerConnection* PlayerConnection::CreateSingleton()
{
    singleton = ScriptableObject::CreateInstance<PlayerConnection>();
    singleton->set_hideFlags(HideFlags::HideAndDontSave);
    return singleton;
}

IPlayerConnectionBackend* PlayerConnection::GetBackend()
{
    // Looked up on every call, so setting or clearing the override takes effect with the next
    // operation.
    if (backendOverride != nullptr)
        return backendOverride;
    // A new object each time: state kept in its fields would not last from one call to the next.
    return Tarvik::New<PlayerConnectionInternal>();
}

bool PlayerConnection::get_isConnected()
{
    return GetBackend()->IsConnected();
}

void PlayerConnection::OnEnable()
{
    if (initialized)
        return;
    // Set before the call, so an OnEnable that arrives while the back end initialises returns at
    // once. Only the back end in force at this moment is initialised; an override has to be in
    // place earlier to be included.
    initialized = true;
    GetBackend()->Initialize();
}

void PlayerConnection::Register(Tarvik::Guid messageId, MessageCallback* callback)
{
    if (messageId.IsEmpty())
        ThrowEmptyIdentifier();
    // Must run before GetOrAddGroup, which creates the group: in the opposite order the group
    // would always be found and the back end would never hear of the identifier.
    if (handlers->FindGroup(messageId) == nullptr)
        GetBackend()->Register(messageId);
    handlers->GetOrAddGroup(messageId)->AddListener(callback);
}

void PlayerConnection::Unregister(Tarvik::Guid messageId, MessageCallback* callback)
{
    // The removal comes first so that the lookup below sees whether the group survived. If other
    // registrations remain, the back end keeps the identifier.
    handlers->RemoveHandler(messageId, callback);
    if (handlers->FindGroup(messageId) == nullptr)
        GetBackend()->Unregister(messageId);
}

void PlayerConnection::AddConnectedHandler(PlayerIdCallback* callback)
{
    // Players who connected earlier are replayed before the callback is added. With players 3 and
    // 7 in the list it is called with 3, then 7, and afterwards once per new connection.
    for (int32_t i = 0; i < connectedPlayers->Count(); ++i)
        Tarvik::Ref<PlayerIdCallback>(callback)->Invoke((*connectedPlayers)[i]);
    handlers->playerConnected->AddListener(callback);
}

void PlayerConnection::AddDisconnectedHandler(PlayerIdCallback* callback)
{
    handlers->playerDisconnected->AddListener(callback);
}

void PlayerConnection::Send(Tarvik::Guid messageId, Tarvik::Array<uint8_t>* data)
{
    if (messageId.IsEmpty())
        ThrowEmptyIdentifier();
    // The last argument is the player identifier, and 0 is passed whichever players are in
    // connectedPlayers.
    GetBackend()->SendMessage(messageId, data, 0);
}

bool PlayerConnection::WaitForMessage(Tarvik::Guid messageId, int32_t timeout)
{
    bool received = false;
    // The lambda writes to a local of this call through a pointer, so the callback must not stay
    // registered once the function returns.
    auto* callback =
        MessageCallback::FromLambda<MessageCallback>([flag = &received](ConnectionMessage*) { *flag = true; });
    // Taken before Register, so time spent registering counts towards the timeout.
    const Tarvik::DateTime start = Tarvik::DateTime::Now();
    Register(messageId, callback);
    // Time is checked between polls, not during one. With a timeout of 50, a poll begun at 49 ms
    // may end at 60 ms, and a message it delivered still makes the result true.
    while ((Tarvik::DateTime::Now() - start).TotalMilliseconds() < static_cast<double>(timeout) && !received)
        GetBackend()->Poll();
    // Takes back the registration made above; the identifier is withdrawn from the back end only
    // if no other handler uses it.
    Unregister(messageId, callback);
    return received;
}

void PlayerConnection::DisconnectAll()
{
    GetBackend()->DisconnectAll();
}

void PlayerConnection::MessageCallbackInternal(void* data, uint64_t size, uint64_t playerId,
                                               Tarvik::String* messageId)
{
    // An empty message reaches the handlers with null data, not with an array of length 0, so they
    // have to test for it.
    Tarvik::Array<uint8_t>* bytes = nullptr;
    if (size != 0)
    {
        // Array lengths are signed 64-bit. A size with the top bit set, from 2^63 upwards, would
        // turn negative in the cast below, so it is rejected before anything is allocated.
        if ((size >> 63) != 0)
            Tarvik::Throw<Tarvik::OverflowException>();
        bytes = Tarvik::Array<uint8_t>::New(static_cast<int64_t>(size));
        // Copied into a script array, so handlers may keep the bytes after the caller's buffer is
        // gone.
        std::memcpy(bytes->Items(), data, size);
    }
    PlayerConnection* connection = get_instance();
    const Tarvik::Guid identifier = Tarvik::Guid::Parse(messageId);
    connection->handlers->DispatchMessage(identifier, bytes, static_cast<int32_t>(playerId));
}

void PlayerConnection::ConnectedCallbackInternal(int32_t playerId)
{
    PlayerConnection* connection = get_instance();
    // Added before the event fires, so a handler that reads connectedPlayers already finds the new
    // player there.
    connection->connectedPlayers->Add(playerId);
    connection->handlers->playerConnected->Invoke(playerId);
}

void PlayerConnection::DisconnectedCallback(int32_t playerId)
{
    PlayerConnection* connection = get_instance();
    // Removed before the event fires, so handlers see the list without this player, and a
    // connected handler added from now on is not called for it.
    connection->connectedPlayers->Remove(playerId);
    connection->handlers->playerDisconnected->Invoke(playerId);
}
} // namespace ZorvaEngine::Networking::PlayerConnection

namespace PC = ZorvaEngine::Networking::PlayerConnection;
namespace
{
constexpr const char* kNamespace = "ZorvaEngine.Networking.PlayerConnection";
}

TARVIK_REGISTER(PC::ConnectionMessage, ZorvaEngine::kCoreModuleImage, kNamespace, "ConnectionMessage")
{
    r.Field("playerId", &PC::ConnectionMessage::playerId);
    r.Field("data", &PC::ConnectionMessage::data);
}
// The event classes are registered as types alone, with no members of their own.
TARVIK_REGISTER(PC::ConnectionMessageEvent, ZorvaEngine::kCoreModuleImage, kNamespace, "ConnectionMessageEvent") {}
TARVIK_REGISTER(PC::PlayerIdEvent, ZorvaEngine::kCoreModuleImage, kNamespace, "PlayerIdEvent") {}
TARVIK_REGISTER(PC::MessageHandlerGroup, ZorvaEngine::kCoreModuleImage, kNamespace, "MessageHandlerGroup")
{
    r.Field("messageIdText", &PC::MessageHandlerGroup::messageIdText);
    r.Field("registrations", &PC::MessageHandlerGroup::registrations);
    r.Field("handlers", &PC::MessageHandlerGroup::handlers);
    r.Method("get_messageId", &PC::MessageHandlerGroup::get_messageId);
    r.Method("set_messageId", &PC::MessageHandlerGroup::set_messageId);
}
TARVIK_REGISTER(PC::ConnectionHandlers, ZorvaEngine::kCoreModuleImage, kNamespace, "ConnectionHandlers")
{
    r.Field("groups", &PC::ConnectionHandlers::groups);
    r.Field("playerConnected", &PC::ConnectionHandlers::playerConnected);
    r.Field("playerDisconnected", &PC::ConnectionHandlers::playerDisconnected);
    // FindGroup is left out of this table; it serves as a helper for the C++ code.
    r.Method("GetOrAddGroup", &PC::ConnectionHandlers::GetOrAddGroup);
    r.Method("RemoveHandler", &PC::ConnectionHandlers::RemoveHandler);
    r.Method("DispatchMessage", &PC::ConnectionHandlers::DispatchMessage);
}
TARVIK_REGISTER(PC::PlayerConnection, ZorvaEngine::kCoreModuleImage, kNamespace, "PlayerConnection")
{
    using PC::PlayerConnection;
    r.Field("handlers", &PlayerConnection::handlers);
    r.Field("connectedPlayers", &PlayerConnection::connectedPlayers);
    r.Field("initialized", &PlayerConnection::initialized);
    r.StaticField("backendOverride", &PlayerConnection::backendOverride);
    // Registered as private although the C++ member is public; backendOverride above gets no such
    // flags.
    r.StaticField("singleton", &PlayerConnection::singleton)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.Method("get_instance", &PlayerConnection::get_instance);
    r.Method("get_isConnected", &PlayerConnection::get_isConnected);
    r.Method("OnEnable", &PlayerConnection::OnEnable);
    r.Method("Register", &PlayerConnection::Register);
    r.Method("Unregister", &PlayerConnection::Unregister);
    r.Method("AddConnectedHandler", &PlayerConnection::AddConnectedHandler);
    r.Method("AddDisconnectedHandler", &PlayerConnection::AddDisconnectedHandler);
    r.Method("Send", &PlayerConnection::Send);
    r.Method("WaitForMessage", &PlayerConnection::WaitForMessage);
    r.Method("DisconnectAll", &PlayerConnection::DisconnectAll);
    r.Method("MessageCallbackInternal", &PlayerConnection::MessageCallbackInternal);
    r.Method("ConnectedCallbackInternal", &PlayerConnection::ConnectedCallbackInternal);
    r.Method("DisconnectedCallback", &PlayerConnection::DisconnectedCallback);
}
