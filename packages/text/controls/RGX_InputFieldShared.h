#pragma once
// Small helpers the input field's source files share: engine null tests, string conversions and the compiled
// validation patterns.

#include "ScriptAPI/Core/Object.h"

#include "Tarvik/String.h"

#include <string>

namespace Zorva::Text::inputfield
{
inline std::u16string U16(Tarvik::String* s)
{
    return s == nullptr ? std::u16string() : std::u16string(s->View());
}
inline Tarvik::String* Str(const std::u16string& s)
{
    return Tarvik::String::NewUtf16(s.data(), int32_t(s.size()));
}

// Pattern texts are compiled once per distinct text (ECMAScript grammar). An invalid expression is logged
// once, naming the pattern, and accepts nothing.
void CompilePattern(Tarvik::String* pattern, ZorvaEngine::Object* context);
// True when the one-character string of `c` matches the whole expression.
bool PatternAccepts(Tarvik::String* pattern, char16_t c, ZorvaEngine::Object* context);
} // namespace Zorva::Text::inputfield
