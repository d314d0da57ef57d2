#pragma once
// Fills a pattern such as "{0}.{1} {2}" from a typed argument list. A placeholder is
// {reference[,alignment][:format]}: the reference is an index or an argument's name, a positive
// alignment pads with spaces before the value and a negative one after it, and the format text goes
// to the argument's formatter. "{{" and "}}" give single braces; a placeholder that references no
// argument is written back as it stands.

#include "Runtime/Core/Containers/String.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

class ChunkedStringBuilder;

// Appends the text of *value to output, given the placeholder's format text.
typedef void (*FormatArgumentFormatter)(core::string& output, const char* format, size_t formatLength,
                                        const void* value);

struct FormatArgument
{
    FormatArgumentFormatter formatter;
    const char* name;
};

struct FormatArgumentList
{
    static constexpr uint32_t kMaxArguments = 32;

    uint32_t count = 0;
    uint32_t namedMask = 0; // bit i: argument i has a name
    FormatArgument arguments[kMaxArguments];
    const void* values[kMaxArguments];

    void Add(FormatArgumentFormatter formatter, const void* value, const char* name = nullptr)
    {
        if (count == kMaxArguments)
            return;
        arguments[count] = FormatArgument{formatter, name};
        values[count] = value;
        if (name != nullptr)
            namedMask |= 1u << count;
        ++count;
    }
};

// The value is the C string itself.
void FormatCStringArgument(core::string& output, const char* format, size_t formatLength, const void* value);
// D: zero-padded decimal; F: decimal with precision zeros after a point; X/x: hex, two digits a
// byte; E/e: scientific; G/g and anything else: decimal up to 10^precision, else scientific.
void FormatIntArgument(core::string& output, const char* format, size_t formatLength, const void* value);

// A new string under "TempAlloc".
core::string FormatWithArguments(const char* pattern, size_t patternLength, const FormatArgumentList& arguments);

// An integer appended to a builder as its "%i" text.
void AppendIntArgument(ChunkedStringBuilder& builder, int value);

// An argument that placeholders may reference by name.
template <class T> struct NamedFormatArgument
{
    const char* name;
    const T& value;
};
template <class T> NamedFormatArgument<T> NamedArgument(const char* name, const T& value)
{
    return NamedFormatArgument<T>{name, value};
}

namespace format_arguments_detail
{
// Values are referenced, not copied: each overload takes the caller's own object (or, for C
// strings, the text pointer itself), so nothing refers to a temporary made by a conversion.
inline void AddArgument(FormatArgumentList& list, const char* value)
{
    list.Add(FormatCStringArgument, value);
}
inline void AddArgument(FormatArgumentList& list, const core::string& value)
{
    list.Add([](core::string& output, const char*, size_t, const void* v)
             { output.append(*static_cast<const core::string*>(v)); },
             &value);
}
template <class T>
requires std::is_same_v<T, int>
void AddArgument(FormatArgumentList& list, const T& value)
{
    list.Add(FormatIntArgument, &value);
}
template <class T> void AddArgument(FormatArgumentList& list, const NamedFormatArgument<T>& named)
{
    const uint32_t index = list.count;
    AddArgument(list, named.value);
    if (index < list.count)
    {
        list.arguments[index].name = named.name;
        list.namedMask |= 1u << index;
    }
}
} // namespace format_arguments_detail

// FormatWithArguments("{0}.{1} {2}", groupName, threadName, index): C strings, engine strings and
// 32-bit integers, optionally named with NamedFormatArgument.
template <class... Args> core::string FormatWithArguments(const char* pattern, const Args&... args)
{
    FormatArgumentList list;
    (format_arguments_detail::AddArgument(list, args), ...);
    return FormatWithArguments(pattern, std::strlen(pattern), list);
}
