#pragma once
// Player preferences. The engine keeps the calls; the shell fills the store at start-up (the platform's
// user-defaults store). Without a store nothing is kept: sets answer false, reads answer the default.

#include <cstdint>

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Core/Containers/String.h"

class PlayerPrefs
{
public:
    static bool SetInt(const core::string& key, int32_t value);
    static bool SetFloat(const core::string& key, float value);
    static bool SetString(const core::string& key, const core::string& value);
    static int32_t GetInt(const core::string& key, int32_t defaultValue = 0);
    static float GetFloat(const core::string& key, float defaultValue = 0.0f);
    static core::string GetString(const core::string& key, const core::string& defaultValue = core::string());
    static bool HasKey(const core::string& key);
    static void DeleteKey(const core::string& key);
    static void DeleteAll();
    static void Sync();
};

struct PlayerPrefsStore
{
    bool (*setInt)(const core::string& key, int32_t value) = nullptr;
    bool (*setFloat)(const core::string& key, float value) = nullptr;
    bool (*setString)(const core::string& key, const core::string& value) = nullptr;
    int32_t (*getInt)(const core::string& key, int32_t defaultValue) = nullptr;
    float (*getFloat)(const core::string& key, float defaultValue) = nullptr;
    core::string (*getString)(const core::string& key, const core::string& defaultValue) = nullptr;
    bool (*hasKey)(const core::string& key) = nullptr;
    void (*deleteKey)(const core::string& key) = nullptr;
    void (*deleteAll)() = nullptr;
    void (*sync)() = nullptr;
};
void SetPlayerPrefsStore(const PlayerPrefsStore& store);
const PlayerPrefsStore& GetPlayerPrefsStore();

// Told of a deletion of all preferences: with false before it, with true after it. Made on first use.
CallbackArray<bool>& GetPreferencesDeletionCallbacks();
