#pragma once
// Native ends of the internal calls of ZorvaEngine.PlayerConnectionInternal. The player connection is not
// built into this player: the calls convert their arguments and drop them.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

typedef bool PlayerConnectionInternal_IsConnected_Function();
typedef void PlayerConnectionInternal_NoArguments_Function();
typedef void PlayerConnectionInternal_MessageId_Function(ScriptingStringPtr messageId);
typedef void PlayerConnectionInternal_SendMessage_Function(ScriptingStringPtr messageId, ScriptingArrayPtr data,
                                                          int32_t playerId);

PlayerConnectionInternal_IsConnected_Function PlayerConnectionInternal_CUSTOM_IsConnected;
PlayerConnectionInternal_NoArguments_Function PlayerConnectionInternal_CUSTOM_Initialize;
PlayerConnectionInternal_MessageId_Function PlayerConnectionInternal_CUSTOM_RegisterInternal;
PlayerConnectionInternal_MessageId_Function PlayerConnectionInternal_CUSTOM_UnregisterInternal;
PlayerConnectionInternal_SendMessage_Function PlayerConnectionInternal_CUSTOM_SendMessage;
PlayerConnectionInternal_NoArguments_Function PlayerConnectionInternal_CUSTOM_PollInternal;
PlayerConnectionInternal_NoArguments_Function PlayerConnectionInternal_CUSTOM_DisconnectAll;
