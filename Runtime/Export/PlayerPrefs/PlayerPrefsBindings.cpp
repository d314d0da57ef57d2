#include "Runtime/Export/PlayerPrefs/PlayerPrefsBindings.h"

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

bool PlayerPrefs_CUSTOM_TrySetInt(ScriptingStringPtr key, int32_t value)
{
    return PlayerPrefs::SetInt(ScriptingStringToUtf8(key), value);
}

bool PlayerPrefs_CUSTOM_TrySetFloat(ScriptingStringPtr key, float value)
{
    return PlayerPrefs::SetFloat(ScriptingStringToUtf8(key), value);
}

bool PlayerPrefs_CUSTOM_TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value)
{
    return PlayerPrefs::SetString(ScriptingStringToUtf8(key), ScriptingStringToUtf8(value));
}

int32_t PlayerPrefs_CUSTOM_GetInt(ScriptingStringPtr key, int32_t defaultValue)
{
    return PlayerPrefs::GetInt(ScriptingStringToUtf8(key), defaultValue);
}

float PlayerPrefs_CUSTOM_GetFloat(ScriptingStringPtr key, float defaultValue)
{
    return PlayerPrefs::GetFloat(ScriptingStringToUtf8(key), defaultValue);
}

ScriptingStringPtr PlayerPrefs_CUSTOM_GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue)
{
    // The default goes through the engine string too, so a null default comes back empty.
    const core::string value = PlayerPrefs::GetString(ScriptingStringToUtf8(key), ScriptingStringToUtf8(defaultValue));
    return ScriptingStringNewLen(value.c_str(), value.size());
}

bool PlayerPrefs_CUSTOM_HasKey(ScriptingStringPtr key)
{
    return PlayerPrefs::HasKey(ScriptingStringToUtf8(key));
}

void PlayerPrefs_CUSTOM_DeleteKey(ScriptingStringPtr key)
{
    PlayerPrefs::DeleteKey(ScriptingStringToUtf8(key));
}

void PlayerPrefs_CUSTOM_DeleteAll()
{
    GetPreferencesDeletionCallbacks().Invoke(false);
    PlayerPrefs::DeleteAll();
    GetPreferencesDeletionCallbacks().Invoke(true);
    PlayerPrefs::Sync();
}

void PlayerPrefs_CUSTOM_Save()
{
    PlayerPrefs::Sync();
}
