/*
 * Forwards the player connection's operations to the engine through internal-call handles, one per
 * operation, and registers the interface and its back end with the script runtime. The class keeps
 * no state of its own, so whatever order Initialize, Register, Poll and SendMessage need is not
 * enforced here. Identifiers and byte arrays are turned into scripting handles on the way; the
 * other arguments and results pass unchanged.
 */
#include "ScriptAPI/Core/PlayerConnectionInternal.h"

#include "Runtime/Export/PlayerConnection/PlayerConnectionBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

namespace ZorvaEngine
{
namespace
{
template <class F> using IC = Tarvik::InternalCall<F>;
// Each signature is plain text that the compiler cannot compare with the function type beside it,
// so a change of parameters has to be made in both.
IC<PlayerConnectionInternal_IsConnected_Function> s_IsConnected("ZorvaEngine.PlayerConnectionInternal::IsConnected()");
IC<PlayerConnectionInternal_Initialize_Function> s_Initialize("ZorvaEngine.PlayerConnectionInternal::Initialize()");
IC<PlayerConnectionInternal_RegisterInternal_Function>
    s_Register("ZorvaEngine.PlayerConnectionInternal::RegisterInternal(System.String)");
IC<PlayerConnectionInternal_UnregisterInternal_Function>
    s_Unregister("ZorvaEngine.PlayerConnectionInternal::UnregisterInternal(System.String)");
IC<PlayerConnectionInternal_SendMessage_Function>
    s_SendMessage("ZorvaEngine.PlayerConnectionInternal::SendMessage(System.String,System.Byte[],System.Int32)");
IC<PlayerConnectionInternal_PollInternal_Function> s_Poll("ZorvaEngine.PlayerConnectionInternal::PollInternal()");
IC<PlayerConnectionInternal_DisconnectAll_Function>
    s_DisconnectAll("ZorvaEngine.PlayerConnectionInternal::DisconnectAll()");

// Register, Unregister and SendMessage all take their text from here, so the engine sees one
// spelling for one identifier. For example 00112233-4455-6677-8899-aabbccddeeff becomes
// 00112233445566778899aabbccddeeff.
ScriptingStringPtr IdentifierText(const Tarvik::Guid& messageId)
{
    return ToScriptingObject(messageId.ToString(Tarvik::String::New("N")));
}
} // namespace

void PlayerConnectionInternal::Initialize()
{
    s_Initialize();
}

void PlayerConnectionInternal::DisconnectAll()
{
    s_DisconnectAll();
}

void PlayerConnectionInternal::SendMessage(Tarvik::Guid messageId, Tarvik::Array<uint8_t>* data, int32_t playerId)
{
    // Tested before any conversion, since as text the empty Guid has the same form as any other
    // identifier.
    if (messageId.IsEmpty())
        Tarvik::Throw<Tarvik::ArgumentException>("A message needs a non-empty identifier");
    s_SendMessage(IdentifierText(messageId), ToScriptingObject(data), playerId);
}

void PlayerConnectionInternal::Poll()
{
    s_Poll();
}

void PlayerConnectionInternal::Register(Tarvik::Guid messageId)
{
    s_Register(IdentifierText(messageId));
}

void PlayerConnectionInternal::Unregister(Tarvik::Guid messageId)
{
    s_Unregister(IdentifierText(messageId));
}

bool PlayerConnectionInternal::IsConnected()
{
    return s_IsConnected();
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::IPlayerConnectionBackend, ZorvaEngine::kCoreModuleImage, "ZorvaEngine",
                "IPlayerConnectionBackend")
{
    using ZorvaEngine::IPlayerConnectionBackend;
    // These pointers name the interface's pure virtual members, so a call through them dispatches
    // to the implementing object.
    r.Method("Initialize", &IPlayerConnectionBackend::Initialize);
    r.Method("DisconnectAll", &IPlayerConnectionBackend::DisconnectAll);
    r.Method("SendMessage", &IPlayerConnectionBackend::SendMessage);
    r.Method("Poll", &IPlayerConnectionBackend::Poll);
    r.Method("Register", &IPlayerConnectionBackend::Register);
    r.Method("Unregister", &IPlayerConnectionBackend::Unregister);
    r.Method("IsConnected", &IPlayerConnectionBackend::IsConnected);
}

TARVIK_REGISTER(ZorvaEngine::PlayerConnectionInternal, ZorvaEngine::kCoreModuleImage, "ZorvaEngine",
                "PlayerConnectionInternal")
{
    // The operations are not listed again, because they are registered on the interface above.
    r.Implements<ZorvaEngine::IPlayerConnectionBackend>();
}
