#pragma once
// Native ends of the internal calls of ZorvaEngine.PlayerPrefs, on the platform's preferences store.
// DeleteAll tells the deletion callbacks (false), removes every key, tells them again (true), then saves.
// Each call's function type is declared once: the native end is registered under it and the script side
// calls through it.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

typedef bool PlayerPrefs_TrySetInt_Function(ScriptingStringPtr key, int32_t value);
typedef bool PlayerPrefs_TrySetFloat_Function(ScriptingStringPtr key, float value);
typedef bool PlayerPrefs_TrySetSetString_Function(ScriptingStringPtr key, ScriptingStringPtr value);
typedef int32_t PlayerPrefs_GetInt_Function(ScriptingStringPtr key, int32_t defaultValue);
typedef float PlayerPrefs_GetFloat_Function(ScriptingStringPtr key, float defaultValue);
typedef ScriptingStringPtr PlayerPrefs_GetString_Function(ScriptingStringPtr key, ScriptingStringPtr defaultValue);
typedef bool PlayerPrefs_HasKey_Function(ScriptingStringPtr key);
typedef void PlayerPrefs_DeleteKey_Function(ScriptingStringPtr key);
typedef void PlayerPrefs_DeleteAll_Function();
typedef void PlayerPrefs_Save_Function();

PlayerPrefs_TrySetInt_Function PlayerPrefs_CUSTOM_TrySetInt;
PlayerPrefs_TrySetFloat_Function PlayerPrefs_CUSTOM_TrySetFloat;
PlayerPrefs_TrySetSetString_Function PlayerPrefs_CUSTOM_TrySetSetString;
PlayerPrefs_GetInt_Function PlayerPrefs_CUSTOM_GetInt;
PlayerPrefs_GetFloat_Function PlayerPrefs_CUSTOM_GetFloat;
PlayerPrefs_GetString_Function PlayerPrefs_CUSTOM_GetString;
PlayerPrefs_HasKey_Function PlayerPrefs_CUSTOM_HasKey;
PlayerPrefs_DeleteKey_Function PlayerPrefs_CUSTOM_DeleteKey;
PlayerPrefs_DeleteAll_Function PlayerPrefs_CUSTOM_DeleteAll;
PlayerPrefs_Save_Function PlayerPrefs_CUSTOM_Save;

void Register_ZorvaEngine_PlayerPrefs_TrySetInt();
void Register_ZorvaEngine_PlayerPrefs_TrySetFloat();
void Register_ZorvaEngine_PlayerPrefs_TrySetSetString();
void Register_ZorvaEngine_PlayerPrefs_GetInt();
void Register_ZorvaEngine_PlayerPrefs_GetFloat();
void Register_ZorvaEngine_PlayerPrefs_GetString();
void Register_ZorvaEngine_PlayerPrefs_HasKey();
void Register_ZorvaEngine_PlayerPrefs_DeleteKey();
void Register_ZorvaEngine_PlayerPrefs_DeleteAll();
void Register_ZorvaEngine_PlayerPrefs_Save();
