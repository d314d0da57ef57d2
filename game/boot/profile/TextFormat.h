#pragma once
// Numbers as the screens show them: whole numbers with their digits in groups of three.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class TextFormat final : public Tarvik::Object
{
    TARVIK_CLASS(TextFormat, Tarvik::Object)

public:
    static constexpr const char* kGroupSeparator = " ";

    static Tarvik::String* FormatInt(int32_t value) { return FormatLong(value); }
    static Tarvik::String* FormatLong(int64_t value);
};
} // namespace Game
