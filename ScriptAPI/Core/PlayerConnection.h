#pragma once
// ZorvaEngine.Networking.PlayerConnection.PlayerConnection: the player's end of the connection to the
// editor's tools. Messages are identified by GUIDs and routed to the handlers registered for their
// identifier; a group per identifier counts its registrations, and the back end hears of an identifier only
// when its first registration comes and its last one goes. This player has no connection built in: the
// engine never calls the three callbacks, which stand ready for one.

#include "ScriptAPI/Core/PlayerConnectionInternal.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/ZorvaEvent.h"

#include "Tarvik/Array.h"
#include "Tarvik/Guid.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine::Networking::PlayerConnection
{
class ConnectionMessage final : public Tarvik::Object
{
    TARVIK_CLASS(ConnectionMessage, Tarvik::Object)

public:
    ConnectionMessage() = default;

    int32_t playerId = 0;
    Tarvik::Array<uint8_t>* data = nullptr;
};

class ConnectionMessageEvent final : public Events::ZorvaEventOf<ConnectionMessage*>
{
    TARVIK_CLASS(ConnectionMessageEvent, Events::ZorvaEventOf<ConnectionMessage*>)

public:
    ConnectionMessageEvent() = default;
};

class PlayerIdEvent final : public Events::ZorvaEventOf<int32_t>
{
    TARVIK_CLASS(PlayerIdEvent, Events::ZorvaEventOf<int32_t>)

public:
    PlayerIdEvent() = default;
};

using MessageCallback = Events::ZorvaEventOf<ConnectionMessage*>::Callback;
using PlayerIdCallback = Events::ZorvaEventOf<int32_t>::Callback;

class MessageHandlerGroup final : public Tarvik::Object
{
    TARVIK_CLASS(MessageHandlerGroup, Tarvik::Object)

public:
    MessageHandlerGroup();

    // Parsed from the stored text on every read.
    Tarvik::Guid get_messageId();
    void set_messageId(Tarvik::Guid value);

    Tarvik::String* messageIdText = nullptr;
    int32_t registrations = 0;
    ConnectionMessageEvent* handlers = nullptr;
};

class ConnectionHandlers final : public Tarvik::Object
{
    TARVIK_CLASS(ConnectionHandlers, Tarvik::Object)

public:
    ConnectionHandlers();

    // The group of the identifier, or null; more than one raises InvalidOperationException.
    MessageHandlerGroup* FindGroup(Tarvik::Guid messageId);
    // Made and appended when missing; counts one more registration.
    ConnectionMessageEvent* GetOrAddGroup(Tarvik::Guid messageId);
    void RemoveHandler(Tarvik::Guid messageId, MessageCallback* callback);
    // To every group of the identifier, in list order; an identifier without one is logged as an error.
    void DispatchMessage(Tarvik::Guid messageId, Tarvik::Array<uint8_t>* data, int32_t playerId);

    Tarvik::List<MessageHandlerGroup*>* groups = nullptr;
    PlayerIdEvent* playerConnected = nullptr;
    PlayerIdEvent* playerDisconnected = nullptr;
};

class PlayerConnection final : public ScriptableObject
{
    TARVIK_CLASS(PlayerConnection, ScriptableObject)

public:
    PlayerConnection();

    // The singleton, made again when it was destroyed.
    static PlayerConnection* get_instance();
    bool get_isConnected();
    // Initialises the back end once per object.
    void OnEnable();
    // ArgumentException for the empty identifier.
    void Register(Tarvik::Guid messageId, MessageCallback* callback);
    void Unregister(Tarvik::Guid messageId, MessageCallback* callback);
    // Called at once with every connected player, then kept.
    void AddConnectedHandler(PlayerIdCallback* callback);
    void AddDisconnectedHandler(PlayerIdCallback* callback);
    void Send(Tarvik::Guid messageId, Tarvik::Array<uint8_t>* data);
    // Polls the back end until the message came or the milliseconds passed; a timeout of 0 or less polls never.
    bool WaitForMessage(Tarvik::Guid messageId, int32_t timeout);
    void DisconnectAll();

    // Engine callbacks.
    static void MessageCallbackInternal(void* data, uint64_t size, uint64_t playerId, Tarvik::String* messageId);
    static void ConnectedCallbackInternal(int32_t playerId);
    static void DisconnectedCallback(int32_t playerId);

    ConnectionHandlers* handlers = nullptr;
    Tarvik::List<int32_t>* connectedPlayers = nullptr;
    bool initialized = false;

    // Tests and tools put a back end of their own here.
    static IPlayerConnectionBackend* backendOverride;
    static PlayerConnection* singleton;

private:
    static PlayerConnection* CreateSingleton();
    IPlayerConnectionBackend* GetBackend();
};
} // namespace ZorvaEngine::Networking::PlayerConnection
