/*
 * Answers the script side's player connection calls without a connection: the state is always
 * disconnected, and starting, polling and disconnecting do nothing. Calls that take a message ID
 * or data still convert them through the argument wrappers and then discard the result, so no
 * state is kept between calls and they may come in any order.
 */
#include "Runtime/Export/PlayerConnection/PlayerConnectionBindings.h"

#include "Runtime/Export/Scripting/InternalCallFrame.h"

bool PlayerConnectionInternal_CUSTOM_IsConnected()
{
    return false;
}

void PlayerConnectionInternal_CUSTOM_Initialize() {}

void PlayerConnectionInternal_CUSTOM_RegisterInternal(ScriptingStringPtr messageId_)
{
    // The wrapper is converted only for the sake of the conversion; no ID is remembered, so
    // unregistering has nothing to undo.
    ScriptingStringArgument messageId(messageId_);
    (void)messageId.ToUtf8();
}

void PlayerConnectionInternal_CUSTOM_UnregisterInternal(ScriptingStringPtr messageId_)
{
    ScriptingStringArgument messageId(messageId_);
    (void)messageId.ToUtf8();
}

void PlayerConnectionInternal_CUSTOM_SendMessage(ScriptingStringPtr messageId_, ScriptingArrayPtr data_, int32_t)
{
    // No connection: the arguments are converted and nothing is sent.
    ScriptingStringArgument messageId(messageId_);
    ScriptingArrayArgument<uint8_t> data(data_);
    (void)messageId.ToUtf8();
    // The array lives in temporary memory and is gone when the call returns.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    data.ViewInto(bytes);
}

void PlayerConnectionInternal_CUSTOM_PollInternal() {}

void PlayerConnectionInternal_CUSTOM_DisconnectAll() {}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PlayerConnectionInternal, IsConnected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PlayerConnectionInternal, Initialize)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PlayerConnectionInternal, RegisterInternal)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PlayerConnectionInternal, UnregisterInternal)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PlayerConnectionInternal, SendMessage)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PlayerConnectionInternal, PollInternal)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PlayerConnectionInternal, DisconnectAll)
