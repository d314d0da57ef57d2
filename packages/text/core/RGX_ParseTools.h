#pragma once
// The parse-side helpers shared by the input-text conversion: case folds in int and uint forms, the plain
// and folded name hashes and the surrogate tests. One shared instance, made by the class's initialiser.

#include "packages/text/core/TextImage.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Zorva::Text
{
class RGX_ParseTools final : public Tarvik::Object
{
    TARVIK_CLASS(RGX_ParseTools, Tarvik::Object)

public:
    static RGX_ParseTools* get_instance() { return s_instance; }

    static int32_t FoldTagCase(int32_t unit);
    static uint32_t FoldTagCase(uint32_t unit);
    static int32_t FoldHashCase(int32_t unit);
    static uint32_t FoldHashCase(uint32_t unit);
    static int32_t PlainHash(Tarvik::String* text);
    // The plain hash over table T: equal for names that differ only in case.
    static int32_t FoldedHash(Tarvik::String* text);
    static bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
    static bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

    static void InitializeClass();
    static RGX_ParseTools* s_instance;
};
} // namespace Zorva::Text
