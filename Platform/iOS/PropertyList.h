#pragma once
// Stand-in for reading XML property lists: dictionaries, arrays, strings, integers, reals and booleans.
// The file is outside input: malformed text, unknown elements and nesting deeper than a fixed limit make
// the read fail instead of guessing.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ios
{
struct PropertyValue
{
    enum Kind
    {
        kString,
        kInteger,
        kReal,
        kBoolean,
        kArray,
        kDictionary,
    };
    Kind kind = kString;
    std::string text;
    long long integer = 0;
    double real = 0;
    bool boolean = false;
    std::vector<PropertyValue> array;
    std::map<std::string, PropertyValue> dictionary;

    const PropertyValue* Find(const std::string& key) const;
};

// Parses the text; false when it is not a property list.
bool ParsePropertyList(const std::string& text, PropertyValue& root);
// Reads and parses the file; false when it cannot be read or parsed.
bool ReadPropertyListFile(const std::string& path, PropertyValue& root);
} // namespace ios
