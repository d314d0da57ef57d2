/*
 * The constructor saves the current PlayerPrefsStore, empties a static map and a static counter,
 * and installs callbacks that work on those two; the destructor hands the saved store back. Every
 * instance shares the one map and counter, so a nested scope would clear the values of the outer
 * one.
 */
#pragma once
// An in-memory preference store for the analytics tests, put in place for a scope; the store it replaced
// comes back afterwards.

#include "Runtime/Misc/PlayerPrefs.h"

#include <map>
#include <string>

namespace analyticstest
{
class ScopedPreferences
{
public:
    ScopedPreferences()
    {
        m_Saved = GetPlayerPrefsStore();
        // Emptied here and not in the destructor, so a scope starts with no leftovers, and the
        // values stay readable after it ends.
        Values().clear();
        SyncCount() = 0;
        PlayerPrefsStore store;
        store.setString = [](const core::string& key, const core::string& value)
        {
            Values()[key.c_str()] = value.c_str();
            return true;
        };
        store.getString = [](const core::string& key, const core::string& fallback)
        {
            const auto found = Values().find(key.c_str());
            // Only a missing key yields the fallback; a key stored with an empty string yields
            // that empty string.
            return found != Values().end() ? core::string(found->second.c_str()) : fallback;
        };
        store.hasKey = [](const core::string& key) { return Values().count(key.c_str()) != 0; };
        store.deleteKey = [](const core::string& key) { Values().erase(key.c_str()); };
        store.deleteAll = [] { Values().clear(); };
        store.sync = [] { ++SyncCount(); };
        SetPlayerPrefsStore(store);
    }
    ~ScopedPreferences() { SetPlayerPrefsStore(m_Saved); }
    ScopedPreferences(const ScopedPreferences&) = delete;
    ScopedPreferences& operator=(const ScopedPreferences&) = delete;

    static std::map<std::string, std::string>& Values()
    {
        static std::map<std::string, std::string> values;
        return values;
    }
    static int& SyncCount()
    {
        static int count = 0;
        return count;
    }

private:
    PlayerPrefsStore m_Saved;
};
} // namespace analyticstest
