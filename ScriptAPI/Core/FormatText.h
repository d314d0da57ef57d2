#pragma once
// The shared text form of the script value types: the components boxed into an object array and laid
// into the type's format literal by composite formatting in the invariant culture, so a process locale
// with a decimal comma never changes how a vector prints.

#include "Tarvik/Array.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/String.h"

#include <type_traits>

namespace ZorvaEngine
{
// String.Format(CultureInfo.InvariantCulture, format, args).
Tarvik::String* FormatText(Tarvik::String* format, Tarvik::Array<Tarvik::Object*>* args);

// The values boxed in order (strings go in as they are), then FormatText with the literal.
template <class... T> Tarvik::String* FormatValues(const char* literal, const T&... values)
{
    auto* args = Tarvik::Array<Tarvik::Object*>::New(static_cast<int64_t>(sizeof...(T)));
    int32_t index = 0;
    auto put = [&](const auto& value)
    {
        using V = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_pointer_v<V>)
            (*args)[index++] = value;
        else
            (*args)[index++] = Tarvik::Box(value);
    };
    (put(values), ...);
    return FormatText(Tarvik::String::New(literal), args);
}
} // namespace ZorvaEngine
