#pragma once
// The base of custom input validators: a data asset whose one operation checks a typed unit against the text and
// caret position and returns the unit to insert (0 for none). Each concrete validator supplies it.

#include "ScriptAPI/Core/ScriptableObject.h"
#include "packages/text/core/TextImage.h"

#include "Tarvik/String.h"

#include <cstdint>

namespace Zorva::Text
{
class RGX_InputValidator : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(RGX_InputValidator, ZorvaEngine::ScriptableObject)

public:
    RGX_InputValidator() = default;

    virtual char16_t Validate(Tarvik::String*& text, int32_t& position, char16_t unit) = 0;
};
} // namespace Zorva::Text
