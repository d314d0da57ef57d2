/*
 * Hands preference reads and writes to the engine's store through internal calls and registers the
 * class with the script runtime. Keys and strings become scripting handles on the way in, and a
 * string result is turned back on the way out. The three setters share one failure path: the
 * engine answers false and the caller gets an exception. No values are cached here, and neither
 * the setters nor the deletes call Save, which is a separate request.
 */
#include "ScriptAPI/Core/PlayerPrefs.h"

#include "Runtime/Export/PlayerPrefs/PlayerPrefsBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<PlayerPrefs_TrySetInt_Function>
    s_TrySetInt("ZorvaEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)");
Tarvik::InternalCall<PlayerPrefs_TrySetFloat_Function>
    s_TrySetFloat("ZorvaEngine.PlayerPrefs::TrySetFloat(System.String,System.Single)");
// The doubled Set is part of the name in both the function type and the signature, and SetString
// reaches the engine through that exact spelling.
Tarvik::InternalCall<PlayerPrefs_TrySetSetString_Function>
    s_TrySetString("ZorvaEngine.PlayerPrefs::TrySetSetString(System.String,System.String)");
Tarvik::InternalCall<PlayerPrefs_GetInt_Function> s_GetInt("ZorvaEngine.PlayerPrefs::GetInt(System.String,System.Int32)");
Tarvik::InternalCall<PlayerPrefs_GetFloat_Function>
    s_GetFloat("ZorvaEngine.PlayerPrefs::GetFloat(System.String,System.Single)");
Tarvik::InternalCall<PlayerPrefs_GetString_Function>
    s_GetString("ZorvaEngine.PlayerPrefs::GetString(System.String,System.String)");
Tarvik::InternalCall<PlayerPrefs_HasKey_Function> s_HasKey("ZorvaEngine.PlayerPrefs::HasKey(System.String)");
Tarvik::InternalCall<PlayerPrefs_DeleteKey_Function> s_DeleteKey("ZorvaEngine.PlayerPrefs::DeleteKey(System.String)");
Tarvik::InternalCall<PlayerPrefs_DeleteAll_Function> s_DeleteAll("ZorvaEngine.PlayerPrefs::DeleteAll()");
Tarvik::InternalCall<PlayerPrefs_Save_Function> s_Save("ZorvaEngine.PlayerPrefs::Save()");

// Shared by the setters, so that a refused int, float or string raises the same exception with the
// same fixed text. Marked noreturn because Throw does not come back.
[[noreturn]] void ThrowRefused()
{
    Tarvik::Throw<PlayerPrefsException>(Tarvik::String::New("Could not store preference value"));
}

ScriptingStringPtr PrefsText(Tarvik::String* text)
{
    return ToScriptingObject(text);
}
} // namespace

void PlayerPrefs::SetInt(Tarvik::String* key, int32_t value)
{
    // The engine reports a refusal as a false result, so ignoring it would lose the value
    // silently.
    if (!s_TrySetInt(PrefsText(key), value))
        ThrowRefused();
}

void PlayerPrefs::SetFloat(Tarvik::String* key, float value)
{
    if (!s_TrySetFloat(PrefsText(key), value))
        ThrowRefused();
}

void PlayerPrefs::SetString(Tarvik::String* key, Tarvik::String* value)
{
    if (!s_TrySetString(PrefsText(key), PrefsText(value)))
        ThrowRefused();
}

int32_t PlayerPrefs::GetInt(Tarvik::String* key, int32_t defaultValue)
{
    // The default travels with the key, so one call covers both cases. A result equal to
    // defaultValue does not show whether the key is stored; HasKey answers that.
    return s_GetInt(PrefsText(key), defaultValue);
}

float PlayerPrefs::GetFloat(Tarvik::String* key, float defaultValue)
{
    return s_GetFloat(PrefsText(key), defaultValue);
}

Tarvik::String* PlayerPrefs::GetString(Tarvik::String* key, Tarvik::String* defaultValue)
{
    return FromScriptingObject<Tarvik::String>(s_GetString(PrefsText(key), PrefsText(defaultValue)));
}

bool PlayerPrefs::HasKey(Tarvik::String* key)
{
    return s_HasKey(PrefsText(key));
}

void PlayerPrefs::DeleteKey(Tarvik::String* key)
{
    s_DeleteKey(PrefsText(key));
}

void PlayerPrefs::DeleteAll()
{
    s_DeleteAll();
}

void PlayerPrefs::Save()
{
    s_Save();
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::PlayerPrefsException, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "PlayerPrefsException")
{
    r.Constructor<Tarvik::String*>();
}

TARVIK_REGISTER(ZorvaEngine::PlayerPrefs, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "PlayerPrefs")
{
    using ZorvaEngine::PlayerPrefs;
    using Tarvik::String;
    r.Method("SetInt", &PlayerPrefs::SetInt);
    r.Method("SetFloat", &PlayerPrefs::SetFloat);
    r.Method("SetString", &PlayerPrefs::SetString);
    // GetInt and GetString are overloaded, so each registration needs a cast to pick one form;
    // GetFloat has a single form and needs none.
    r.Method("GetInt", static_cast<int32_t (*)(String*, int32_t)>(&PlayerPrefs::GetInt));
    r.Method("GetInt", static_cast<int32_t (*)(String*)>(&PlayerPrefs::GetInt));
    r.Method("GetFloat", &PlayerPrefs::GetFloat);
    r.Method("GetString", static_cast<String* (*)(String*, String*)>(&PlayerPrefs::GetString));
    r.Method("GetString", static_cast<String* (*)(String*)>(&PlayerPrefs::GetString));
    r.Method("HasKey", &PlayerPrefs::HasKey);
    r.Method("DeleteKey", &PlayerPrefs::DeleteKey);
    r.Method("DeleteAll", &PlayerPrefs::DeleteAll);
    r.Method("Save", &PlayerPrefs::Save);
}
