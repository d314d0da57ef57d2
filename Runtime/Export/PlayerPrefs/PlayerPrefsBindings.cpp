/*
 * Passes script calls on to the PlayerPrefs store, turning script strings into UTF-8 on the way in
 * and back into script strings on the way out. No values are cached here, so reads and writes go
 * straight to the store, whose results are returned unchanged. Changes are synced explicitly by
 * Save, and by DeleteAll as its last step.
 */
#include "Runtime/Export/PlayerPrefs/PlayerPrefsBindings.h"

#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"

bool PlayerPrefs_CUSTOM_TrySetInt(ScriptingStringPtr key_, int32_t value)
{
    ScriptingStringArgument key(key_);
    return PlayerPrefs::SetInt(key.ToUtf8(), value);
}

bool PlayerPrefs_CUSTOM_TrySetFloat(ScriptingStringPtr key_, float value)
{
    ScriptingStringArgument key(key_);
    return PlayerPrefs::SetFloat(key.ToUtf8(), value);
}

// The doubled "Set" is part of the name used by the function type and the registration below, so
// all of them have to change together.
bool PlayerPrefs_CUSTOM_TrySetSetString(ScriptingStringPtr key_, ScriptingStringPtr value_)
{
    ScriptingStringArgument key(key_);
    ScriptingStringArgument value(value_);
    return PlayerPrefs::SetString(key.ToUtf8(), value.ToUtf8());
}

// The default is handed to the store, which decides when to use it; there is no separate HasKey
// check here.
int32_t PlayerPrefs_CUSTOM_GetInt(ScriptingStringPtr key_, int32_t defaultValue)
{
    ScriptingStringArgument key(key_);
    return PlayerPrefs::GetInt(key.ToUtf8(), defaultValue);
}

float PlayerPrefs_CUSTOM_GetFloat(ScriptingStringPtr key_, float defaultValue)
{
    ScriptingStringArgument key(key_);
    return PlayerPrefs::GetFloat(key.ToUtf8(), defaultValue);
}

ScriptingStringPtr PlayerPrefs_CUSTOM_GetString(ScriptingStringPtr key_, ScriptingStringPtr defaultValue_)
{
    ScriptingStringArgument key(key_);
    // The default goes through the engine string too, so a null default comes back empty.
    ScriptingStringArgument defaultValue(defaultValue_);
    return ScriptingStringResult(PlayerPrefs::GetString(key.ToUtf8(), defaultValue.ToUtf8()));
}

bool PlayerPrefs_CUSTOM_HasKey(ScriptingStringPtr key_)
{
    ScriptingStringArgument key(key_);
    return PlayerPrefs::HasKey(key.ToUtf8());
}

void PlayerPrefs_CUSTOM_DeleteKey(ScriptingStringPtr key_)
{
    ScriptingStringArgument key(key_);
    PlayerPrefs::DeleteKey(key.ToUtf8());
}

void PlayerPrefs_CUSTOM_DeleteAll()
{
    // The flag tells callbacks which side of the deletion they are on: at false the keys can still
    // be read, at true they are gone. Sync comes after the second round, so preferences that a
    // callback writes then are included.
    GetPreferencesDeletionCallbacks().Invoke(false);
    PlayerPrefs::DeleteAll();
    GetPreferencesDeletionCallbacks().Invoke(true);
    PlayerPrefs::Sync();
}

void PlayerPrefs_CUSTOM_Save()
{
    PlayerPrefs::Sync();
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PlayerPrefs, TrySetInt)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PlayerPrefs, TrySetFloat)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PlayerPrefs, TrySetSetString)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PlayerPrefs, GetInt)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PlayerPrefs, GetFloat)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PlayerPrefs, GetString)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PlayerPrefs, HasKey)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PlayerPrefs, DeleteKey)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PlayerPrefs, DeleteAll)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(PlayerPrefs, Save)
