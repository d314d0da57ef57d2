#include "Runtime/Export/PlayerConnection/PlayerConnectionBindings.h"

#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

bool PlayerConnectionInternal_CUSTOM_IsConnected()
{
    return false;
}

void PlayerConnectionInternal_CUSTOM_Initialize() {}

void PlayerConnectionInternal_CUSTOM_RegisterInternal(ScriptingStringPtr messageId)
{
    (void)ScriptingStringToUtf8(messageId);
}

void PlayerConnectionInternal_CUSTOM_UnregisterInternal(ScriptingStringPtr messageId)
{
    (void)ScriptingStringToUtf8(messageId);
}

void PlayerConnectionInternal_CUSTOM_SendMessage(ScriptingStringPtr messageId, ScriptingArrayPtr, int32_t)
{
    // No connection: nothing is sent.
    (void)ScriptingStringToUtf8(messageId);
}

void PlayerConnectionInternal_CUSTOM_PollInternal() {}

void PlayerConnectionInternal_CUSTOM_DisconnectAll() {}
