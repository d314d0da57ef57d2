#pragma once
// Stand-in for the main bundle's information dictionary: the property list "Info.plist" in the bundle
// folder the host names. A missing or unreadable file gives an empty dictionary, so every key reads as
// absent. Main thread.

#include "iOS/PropertyList.h"

#include <string>

namespace ios
{
// Reads "<folder>/Info.plist" and keeps it as the main bundle's dictionary.
void SetMainBundlePath(const std::string& folder);
// Replaces the dictionary (tests); it should be a dictionary.
void SetMainBundleInfoDictionary(const PropertyValue& dictionary);
// objectForInfoDictionaryKey:; null when absent.
const PropertyValue* ObjectForInfoDictionaryKey(const std::string& key);
// The key's boolean or integer value as a boolean (boolValue); false when absent.
bool InfoDictionaryBool(const std::string& key);
// The key's integer, boolean or real value as an integer (integerValue); 0 when absent.
long long InfoDictionaryInteger(const std::string& key);
} // namespace ios
