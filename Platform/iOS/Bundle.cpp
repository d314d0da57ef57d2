#include "iOS/Bundle.h"

#include <cstdlib>

namespace ios
{
namespace
{
PropertyValue& InfoDictionary()
{
    static PropertyValue* dictionary = []
    {
        auto* empty = new PropertyValue();
        empty->kind = PropertyValue::kDictionary;
        return empty;
    }();
    return *dictionary;
}
} // namespace

void SetMainBundlePath(const std::string& folder)
{
    PropertyValue root;
    if (!ReadPropertyListFile(folder + "/Info.plist", root) || root.kind != PropertyValue::kDictionary)
    {
        root = PropertyValue();
        root.kind = PropertyValue::kDictionary;
    }
    InfoDictionary() = root;
}

void SetMainBundleInfoDictionary(const PropertyValue& dictionary)
{
    InfoDictionary() = dictionary;
}

const PropertyValue* ObjectForInfoDictionaryKey(const std::string& key)
{
    return InfoDictionary().Find(key);
}

bool InfoDictionaryBool(const std::string& key)
{
    return InfoDictionaryInteger(key) != 0;
}

long long InfoDictionaryInteger(const std::string& key)
{
    const PropertyValue* value = ObjectForInfoDictionaryKey(key);
    if (value == nullptr)
        return 0;
    switch (value->kind)
    {
    case PropertyValue::kBoolean:
        return value->boolean ? 1 : 0;
    case PropertyValue::kInteger:
        return value->integer;
    case PropertyValue::kReal:
        return static_cast<long long>(value->real);
    case PropertyValue::kString:
        return std::atoll(value->text.c_str());
    default:
        return 0;
    }
}
} // namespace ios
