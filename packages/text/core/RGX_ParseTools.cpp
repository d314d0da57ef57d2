/*
 * Forwards case folding and plain hashing to RGX_TextTools, so both classes give the same results,
 * and computes the folded hash itself. The class initialiser makes the one shared instance,
 * although the helpers are static and do not need it.
 */
#include "packages/text/core/RGX_ParseTools.h"

#include "packages/text/core/RGX_TextTools.h"

#include "Tarvik/Registration.h"

namespace Zorva::Text
{
RGX_ParseTools* RGX_ParseTools::s_instance = nullptr;

void RGX_ParseTools::InitializeClass()
{
    s_instance = Tarvik::New<RGX_ParseTools>();
}

int32_t RGX_ParseTools::FoldTagCase(int32_t unit)
{
    return RGX_TextTools::FoldTagCase(unit);
}

// Units above the int range come in negative and fold to themselves.
uint32_t RGX_ParseTools::FoldTagCase(uint32_t unit)
{
    return uint32_t(RGX_TextTools::FoldTagCase(int32_t(unit)));
}

int32_t RGX_ParseTools::FoldHashCase(int32_t unit)
{
    return RGX_TextTools::FoldHashCase(unit);
}

uint32_t RGX_ParseTools::FoldHashCase(uint32_t unit)
{
    return uint32_t(RGX_TextTools::FoldHashCase(int32_t(unit)));
}

int32_t RGX_ParseTools::PlainHash(Tarvik::String* text)
{
    return RGX_TextTools::PlainHash(text);
}

// Null and empty text both give 0. Unsigned arithmetic lets long names wrap around without
// undefined overflow. Two units that fold to 65 and 66 give (65 * 33) ^ 66 = 2083, so the order of
// units matters.
int32_t RGX_ParseTools::FoldedHash(Tarvik::String* text)
{
    uint32_t h = 0;
    if (text != nullptr)
        for (char16_t c : text->View())
            h = (h * 33u) ^ uint32_t(RGX_TextTools::FoldTagCase(int32_t(c)));
    return int32_t(h);
}
} // namespace Zorva::Text

using Zorva::Text::RGX_ParseTools;

TARVIK_REGISTER(RGX_ParseTools, Zorva::Text::kTextImage, "Zorva.Text", "RGX_ParseTools")
{
    r.StaticConstructor(&RGX_ParseTools::InitializeClass);
    r.StaticField("s_instance", &RGX_ParseTools::s_instance);
    r.Method("get_instance", &RGX_ParseTools::get_instance);
    // The cast picks the int overload; the uint overloads are not registered.
    r.Method("FoldTagCase", static_cast<int32_t (*)(int32_t)>(&RGX_ParseTools::FoldTagCase));
    r.Method("FoldHashCase", static_cast<int32_t (*)(int32_t)>(&RGX_ParseTools::FoldHashCase));
    r.Method("PlainHash", &RGX_ParseTools::PlainHash);
    r.Method("FoldedHash", &RGX_ParseTools::FoldedHash);
    r.Method("IsHighSurrogate", &RGX_ParseTools::IsHighSurrogate);
    r.Method("IsLowSurrogate", &RGX_ParseTools::IsLowSurrogate);
}
