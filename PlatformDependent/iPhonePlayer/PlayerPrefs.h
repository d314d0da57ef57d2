#pragma once
// Player preferences in the platform's user-defaults store. Every "@" of a key becomes "_" before the
// store sees it; reads answer the default when the stored value has another type.

#include <cstdint>
#include <map>
#include <string>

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

// Told of a deletion of all preferences: with false before it, with true after it. Made on first use.
CallbackArray<bool>& GetPreferencesDeletionCallbacks();

namespace ios
{
struct DefaultsValue;
}

// The defaults of the bundle's settings bundle; false when there are none.
bool ZorvaCollectSettingsBundleDefaults(const char* bundlePath, std::map<std::string, ios::DefaultsValue>& defaults);
// Registers the defaults of the settings bundle ("Settings.bundle/Root.plist" and its child panes).
void ZorvaRegisterSettingsBundleDefaults();
