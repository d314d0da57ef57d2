/*
 * Copies a link's identifier out of the source units and builds strings from it, or from the
 * characters covered, on request. The `idText` buffer can be longer than the identifier, so
 * `idLength` marks its valid part; SetLinkId does not write that field, and its caller must keep
 * it in step. LinkedText reads the component's current records, so its result follows the latest
 * layout.
 */
#include "packages/text/core/RGX_LinkInfo.h"

#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/RGX_TextInfo.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace Zorva::Text
{
void RGX_LinkInfo::SetLinkId(Tarvik::Array<char16_t>* text, int32_t startIndex, int32_t length)
{
    if (text == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // The sum is taken in 64 bits because a start of 2147483647 plus a length of 1 would overflow
    // 32. A zero length starting exactly at the end passes.
    if (length < 0 || startIndex < 0 || int64_t(startIndex) + length > text->Length())
        Tarvik::Throw<Tarvik::IndexOutOfRangeException>();
    if (idText == nullptr || idText->Length() < length)
        idText = Tarvik::Array<char16_t>::New(length);
    for (int32_t i = 0; i < length; ++i)
        (*idText)[i] = (*text)[startIndex + i];
}

Tarvik::String* RGX_LinkInfo::LinkIdString()
{
    if (!ZorvaEngine::Object::op_Implicit(textComponent))
        return Tarvik::String::Empty();
    if (idText == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // Checked before the raw pointer and length are handed over, as idLength is set separately
    // from the buffer.
    if (idLength < 0 || idLength > idText->Length())
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>();
    return Tarvik::String::NewUtf16(idText->Items(), idLength);
}

Tarvik::String* RGX_LinkInfo::LinkedText()
{
    if (textComponent == nullptr || textComponent->m_textInfo == nullptr ||
        textComponent->m_textInfo->characterInfo == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    Tarvik::Array<RGX_CharacterInfo>& characters = *textComponent->m_textInfo->characterInfo;
    // A negative count is treated as zero and yields an empty string.
    const int32_t count = characterCount < 0 ? 0 : characterCount;
    // Touches the last record needed so that a range past the end throws before the string is
    // allocated: first 5 with count 3 probes record 7.
    if (count > 0)
        (void)characters[int64_t(firstCharacterIndex) + count - 1];
    Tarvik::String* text = Tarvik::String::Allocate(count);
    for (int32_t i = 0; i < count; ++i)
        text->Chars()[i] = characters[int64_t(firstCharacterIndex) + i].character;
    return text;
}
} // namespace Zorva::Text

using namespace Zorva::Text;

TARVIK_REGISTER(RGX_LinkInfo, kTextImage, "Zorva.Text", "RGX_LinkInfo")
{
    using L = RGX_LinkInfo;
    r.Field("textComponent", &L::textComponent);
    r.Field("idHash", &L::idHash);
    r.Field("idStartIndex", &L::idStartIndex);
    r.Field("idLength", &L::idLength);
    r.Field("firstCharacterIndex", &L::firstCharacterIndex);
    r.Field("characterCount", &L::characterCount);
    r.Field("idText", &L::idText);
    r.Method("SetLinkId", &L::SetLinkId);
    r.Method("LinkIdString", &L::LinkIdString);
    r.Method("LinkedText", &L::LinkedText);
}
