/*
 * Forwards each preference call through one table of function pointers, held in this file and
 * replaced as a whole by SetPlayerPrefsStore. Every call tests its own pointer, so a partly filled
 * table works for the functions it has.
 */
#include "Runtime/Misc/PlayerPrefs.h"

namespace
{
// constinit makes the null table part of static initialisation, so no later start-up constructor
// can overwrite a store already set.
constinit PlayerPrefsStore s_Store;
} // namespace

void SetPlayerPrefsStore(const PlayerPrefsStore& store)
{
    s_Store = store;
}

const PlayerPrefsStore& GetPlayerPrefsStore()
{
    return s_Store;
}

bool PlayerPrefs::SetInt(const core::string& key, int32_t value)
{
    // False means either that there is no function or that the store itself answered false.
    return s_Store.setInt != nullptr && s_Store.setInt(key, value);
}

bool PlayerPrefs::SetFloat(const core::string& key, float value)
{
    return s_Store.setFloat != nullptr && s_Store.setFloat(key, value);
}

bool PlayerPrefs::SetString(const core::string& key, const core::string& value)
{
    return s_Store.setString != nullptr && s_Store.setString(key, value);
}

int32_t PlayerPrefs::GetInt(const core::string& key, int32_t defaultValue)
{
    return s_Store.getInt != nullptr ? s_Store.getInt(key, defaultValue) : defaultValue;
}

float PlayerPrefs::GetFloat(const core::string& key, float defaultValue)
{
    return s_Store.getFloat != nullptr ? s_Store.getFloat(key, defaultValue) : defaultValue;
}

core::string PlayerPrefs::GetString(const core::string& key, const core::string& defaultValue)
{
    return s_Store.getString != nullptr ? s_Store.getString(key, defaultValue) : defaultValue;
}

bool PlayerPrefs::HasKey(const core::string& key)
{
    return s_Store.hasKey != nullptr && s_Store.hasKey(key);
}

void PlayerPrefs::DeleteKey(const core::string& key)
{
    if (s_Store.deleteKey != nullptr)
        s_Store.deleteKey(key);
}

void PlayerPrefs::DeleteAll()
{
    if (s_Store.deleteAll != nullptr)
        s_Store.deleteAll();
}

void PlayerPrefs::Sync()
{
    if (s_Store.sync != nullptr)
        s_Store.sync();
}

CallbackArray<bool>& GetPreferencesDeletionCallbacks()
{
    // Built on the first call, so registering from another file's static initialiser does not
    // depend on initialisation order.
    static CallbackArray<bool> callbacks;
    return callbacks;
}
