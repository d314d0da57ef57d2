#pragma once
// One link of a laid-out text: its identifier (the units of the link tag's value, with their hash and place in
// the source) and the range of character records it covers.

#include "packages/text/core/TextImage.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Zorva::Text
{
class RGX_TextBase;

struct RGX_LinkInfo
{
    TARVIK_STRUCT(RGX_LinkInfo)

    // Keeps `idText` when it is long enough (units past `length` stay as they were), else a new array of exactly
    // `length` units. System.IndexOutOfRangeException for a range outside the source.
    void SetLinkId(Tarvik::Array<char16_t>* text, int32_t startIndex, int32_t length);
    // The first `idLength` units of `idText`; empty without a live text component.
    Tarvik::String* LinkIdString();
    // The characters of the text component's records the link covers. System.IndexOutOfRangeException for a
    // range past the records.
    Tarvik::String* LinkedText();

    RGX_TextBase* textComponent = nullptr;
    int32_t idHash = 0;
    int32_t idStartIndex = 0;
    int32_t idLength = 0;
    int32_t firstCharacterIndex = 0;
    int32_t characterCount = 0;
    Tarvik::Array<char16_t>* idText = nullptr;
};
} // namespace Zorva::Text
