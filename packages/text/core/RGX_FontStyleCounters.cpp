/*
 * Counts open styles by resolving a style flag to the address of its byte, so that Add and Remove
 * share one mapping and treat unknown flags alike. Both return the count after the change, where 0
 * can also mean that the flag has no counter.
 */
#include "packages/text/core/RGX_FontStyleCounters.h"

#include "Tarvik/Registration.h"

namespace Zorva::Text
{
uint8_t* RGX_FontStyleCounters::CounterOf(int32_t style)
{
    switch (style)
    {
    case kBold:
        return &bold;
    case kItalic:
        return &italic;
    case kUnderline:
        return &underline;
    case kStrikethrough:
        return &strikethrough;
    case kSuperscript:
        return &superscript;
    case kSubscript:
        return &subscript;
    case kHighlight:
        return &highlight;
    // The switch compares the whole value, so a combination such as 3 (bold and italic) ends here,
    // as do the case flags 8, 16 and 32. Callers must pass one flag at a time.
    default:
        return nullptr;
    }
}

uint8_t RGX_FontStyleCounters::Add(int32_t style)
{
    uint8_t* counter = CounterOf(style);
    if (counter == nullptr)
        return 0;
    return ++*counter;
}

// A count of 2 becomes 1, while 1 and 0 both give 0, so a surplus closing tag cannot wrap the byte
// to 255.
uint8_t RGX_FontStyleCounters::Remove(int32_t style)
{
    uint8_t* counter = CounterOf(style);
    if (counter == nullptr)
        return 0;
    *counter = *counter > 1 ? uint8_t(*counter - 1) : uint8_t(0);
    return *counter;
}

// Assigning a fresh value resets every field to its initializer, including the three case counters
// that CounterOf does not reach.
void RGX_FontStyleCounters::Clear()
{
    *this = RGX_FontStyleCounters();
}
} // namespace Zorva::Text

using namespace Zorva::Text;

TARVIK_REGISTER(RGX_FontStyleCounters, kTextImage, "Zorva.Text", "RGX_FontStyleCounters")
{
    using C = RGX_FontStyleCounters;
    r.Field("bold", &C::bold);
    r.Field("italic", &C::italic);
    r.Field("underline", &C::underline);
    r.Field("strikethrough", &C::strikethrough);
    r.Field("highlight", &C::highlight);
    r.Field("superscript", &C::superscript);
    r.Field("subscript", &C::subscript);
    r.Field("uppercase", &C::uppercase);
    r.Field("lowercase", &C::lowercase);
    r.Field("smallcaps", &C::smallcaps);
    r.Method("Add", &C::Add);
    r.Method("Remove", &C::Remove);
    r.Method("Clear", &C::Clear);
}
