/*
 * Backs the engine's preferences with the standard user-defaults store and gathers the settings
 * bundle's defaults to register in that same store. A static initializer hands the engine a set of
 * free functions, so preference calls arrive through those pointers. The settings part walks
 * property lists from Root.plist into its child panes, collects the values in one map and
 * registers that map in a single call.
 */
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"

#include <cstring>
#include <map>
#include <string>

#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "iOS/PropertyList.h"
#include "iOS/UserDefaults.h"

namespace
{
// The mapping is not reversible: "a@b" and "a_b" both become "a_b" and so share one stored entry.
// Copying by size rather than up to a terminator keeps the whole key.
std::string MangleKey(const core::string& key)
{
    std::string mangled(key.c_str(), key.size());
    for (char& c : mangled)
        if (c == '@')
            c = '_';
    return mangled;
}

ios::UserDefaults& Store()
{
    return ios::UserDefaults::Standard();
}

bool DefaultsSetInt(const core::string& key, int32_t value)
{
    Store().SetInteger(MangleKey(key), value);
    return true;
}

bool DefaultsSetFloat(const core::string& key, float value)
{
    Store().SetFloat(MangleKey(key), value);
    return true;
}

bool DefaultsSetString(const core::string& key, const core::string& value)
{
    Store().SetString(MangleKey(key), std::string(value.c_str(), value.size()));
    return true;
}

// A stored value counts only when its type code is one of the integer letters, so a number stored
// with code 'f' or 'd' gives defaultValue instead of a truncated integer. A settings switch
// converted with code 'c' passes and reads as 0 or 1.
int32_t DefaultsGetInt(const core::string& key, int32_t defaultValue)
{
    ios::DefaultsValue value;
    if (!Store().ValueForKey(MangleKey(key), value) || value.kind != ios::DefaultsValue::kNumber ||
        std::strchr("cCiIsSlLqQ", value.typeCode) == nullptr)
        return defaultValue;
    return static_cast<int32_t>(value.number);
}

// The counterpart of DefaultsGetInt: whole numbers are refused here, so a caller must read a key
// with the type it was written with.
float DefaultsGetFloat(const core::string& key, float defaultValue)
{
    ios::DefaultsValue value;
    if (!Store().ValueForKey(MangleKey(key), value) || value.kind != ios::DefaultsValue::kNumber ||
        (value.typeCode != 'f' && value.typeCode != 'd'))
        return defaultValue;
    return static_cast<float>(value.number);
}

core::string DefaultsGetString(const core::string& key, const core::string& defaultValue)
{
    ios::DefaultsValue value;
    if (!Store().ValueForKey(MangleKey(key), value) || value.kind != ios::DefaultsValue::kString)
        return defaultValue;
    return core::string(value.text.c_str(), value.text.size());
}

bool DefaultsHasKey(const core::string& key)
{
    ios::DefaultsValue value;
    return Store().ValueForKey(MangleKey(key), value);
}

void DefaultsDeleteKey(const core::string& key)
{
    Store().RemoveObjectForKey(MangleKey(key));
}

void DefaultsDeleteAll()
{
    // These keys come from the store in their stored form, so they go back without MangleKey.
    for (const std::string& key : Store().Keys())
        Store().RemoveObjectForKey(key);
}

void DefaultsSync()
{
    Store().Synchronize();
}

// The engine's preferences live in the user-defaults store from start-up on.
const bool s_StoreInstalled = []
{
    // The functions are matched to the engine's table by position. The order here must follow that
    // table's order, because several of them share a signature and a swap between those would
    // still compile.
    SetPlayerPrefsStore({&DefaultsSetInt, &DefaultsSetFloat, &DefaultsSetString, &DefaultsGetInt, &DefaultsGetFloat,
                         &DefaultsGetString, &DefaultsHasKey, &DefaultsDeleteKey, &DefaultsDeleteAll, &DefaultsSync});
    return true;
}();
} // namespace

namespace
{
// Child panes may refer to each other; the walk stops at this depth instead of looping.
const int kMaxPaneDepth = 16;

// The number cases set only typeCode and number and leave kind as the caller constructed it.
// Integers pass through double, which is exact for whole numbers up to 2^53. Kinds outside these
// four answer false, and the caller then drops the entry.
bool ToDefaultsValue(const ios::PropertyValue& property, ios::DefaultsValue& value)
{
    switch (property.kind)
    {
    case ios::PropertyValue::kString:
        value.kind = ios::DefaultsValue::kString;
        value.text = property.text;
        return true;
    case ios::PropertyValue::kInteger:
        value.typeCode = 'q';
        value.number = static_cast<double>(property.integer);
        return true;
    case ios::PropertyValue::kReal:
        value.typeCode = 'd';
        value.number = property.real;
        return true;
    case ios::PropertyValue::kBoolean:
        value.typeCode = 'c';
        value.number = property.boolean ? 1 : 0;
        return true;
    default:
        return false;
    }
}

bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// Walks depth first and writes into the shared map as it goes, so when a key occurs twice the one
// met later wins, even across panes. An unreadable list or one without a specifier array adds
// nothing, but the rest of the walk continues.
void AddSettingsPaneDefaults(const std::string& plistPath, std::map<std::string, ios::DefaultsValue>& defaults,
                             const std::string& settingsBundle, int depth)
{
    ios::PropertyValue root;
    // Root.plist is depth 0, so lists at depths 0 to 16 are read and one at depth 17 ends its
    // branch.
    if (depth > kMaxPaneDepth || !ios::ReadPropertyListFile(plistPath, root) ||
        root.kind != ios::PropertyValue::kDictionary)
        return;
    const ios::PropertyValue* specifiers = root.Find("PreferenceSpecifiers");
    if (specifiers == nullptr || specifiers->kind != ios::PropertyValue::kArray)
        return;
    for (const ios::PropertyValue& specifier : specifiers->array)
    {
        const ios::PropertyValue* key = specifier.Find("Key");
        const ios::PropertyValue* value = specifier.Find("DefaultValue");
        // Declared inside the loop on purpose: a reused value would carry kString from an earlier
        // specifier into a number, since the number cases do not set kind.
        ios::DefaultsValue converted;
        if (key != nullptr && key->kind == ios::PropertyValue::kString && value != nullptr &&
            ToDefaultsValue(*value, converted))
            defaults[key->text] = converted;
        const ios::PropertyValue* type = specifier.Find("Type");
        const ios::PropertyValue* file = specifier.Find("File");
        // Child panes are named by file; a name that leaves the settings bundle is skipped.
        if (type != nullptr && type->text == "PSChildPaneSpecifier" && file != nullptr &&
            file->kind == ios::PropertyValue::kString && IsPlainFileName(file->text))
            AddSettingsPaneDefaults(settingsBundle + "/" + file->text + ".plist", defaults, settingsBundle, depth + 1);
    }
}
} // namespace

bool ZorvaCollectSettingsBundleDefaults(const char* bundlePath, std::map<std::string, ios::DefaultsValue>& defaults)
{
    // Cleared before the path check, so a false answer leaves the caller with an empty map and not
    // with old entries.
    defaults.clear();
    if (bundlePath == nullptr || bundlePath[0] == 0)
        return false;
    const std::string settingsBundle = std::string(bundlePath) + "/Settings.bundle";
    AddSettingsPaneDefaults(settingsBundle + "/Root.plist", defaults, settingsBundle, 0);
    return !defaults.empty();
}

void ZorvaRegisterSettingsBundleDefaults()
{
    std::map<std::string, ios::DefaultsValue> defaults;
    if (ZorvaCollectSettingsBundleDefaults(GetApplicationBundlePath(), defaults))
        Store().RegisterDefaults(defaults);
}
