#pragma once
// Player preferences in the platform's user-defaults store, filled into the engine's PlayerPrefs at start-up.
// Every "@" of a key becomes "_" before the store sees it; reads answer the default when the stored value has
// another type.

#include <map>
#include <string>

#include "Runtime/Misc/PlayerPrefs.h"

namespace ios
{
struct DefaultsValue;
}

// The defaults of the bundle's settings bundle; false when there are none.
bool ZorvaCollectSettingsBundleDefaults(const char* bundlePath, std::map<std::string, ios::DefaultsValue>& defaults);
// Registers the defaults of the settings bundle ("Settings.bundle/Root.plist" and its child panes).
void ZorvaRegisterSettingsBundleDefaults();
