#pragma once
// ZorvaEngine.IPlayerConnectionBackend, the operations the player connection needs of its transport, and
// ZorvaEngine.PlayerConnectionInternal, the back end over the engine's internal calls. Message identifiers
// cross to the engine as text in one fixed form: 32 hex digits ("N").

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Guid.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine
{
class IPlayerConnectionBackend
{
    TARVIK_INTERFACE(IPlayerConnectionBackend)

public:
    virtual void Initialize() = 0;
    virtual void DisconnectAll() = 0;
    virtual void SendMessage(Tarvik::Guid messageId, Tarvik::Array<uint8_t>* data, int32_t playerId) = 0;
    virtual void Poll() = 0;
    virtual void Register(Tarvik::Guid messageId) = 0;
    virtual void Unregister(Tarvik::Guid messageId) = 0;
    virtual bool IsConnected() = 0;

protected:
    ~IPlayerConnectionBackend() = default;
};

class PlayerConnectionInternal final : public Tarvik::Object, public IPlayerConnectionBackend
{
    TARVIK_CLASS(PlayerConnectionInternal, Tarvik::Object)

public:
    PlayerConnectionInternal() = default;

    void Initialize() override;
    void DisconnectAll() override;
    // System.ArgumentException for the empty identifier, before the engine is called.
    void SendMessage(Tarvik::Guid messageId, Tarvik::Array<uint8_t>* data, int32_t playerId) override;
    void Poll() override;
    void Register(Tarvik::Guid messageId) override;
    void Unregister(Tarvik::Guid messageId) override;
    bool IsConnected() override;
};
} // namespace ZorvaEngine
