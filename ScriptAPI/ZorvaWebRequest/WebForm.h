#pragma once
// ZorvaEngine.WebForm, the URL-encoded form a script posts, and ZorvaEngine.WebTranscoder, the percent
// encoding and decoding of bytes the form and the request URLs use.

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Tarvik
{
class Encoding;
}

namespace ZorvaEngine
{
class WebForm final : public Tarvik::Object
{
    TARVIK_CLASS(WebForm, Tarvik::Object)

public:
    WebForm();
    static Tarvik::Encoding* get_AsciiEncoding();
    void AddTextField(Tarvik::String* fieldName, Tarvik::String* value);
    // The value's bytes in the encoding, with a plain-text content type naming it.
    void AddTextField(Tarvik::String* fieldName, Tarvik::String* value, Tarvik::Encoding* encoding);
    // One entry: the URL-encoded form's content type.
    Tarvik::Dictionary<Tarvik::String*, Tarvik::String*>* get_headers();
    // "name=value" pairs joined by "&", both percent-encoded; empty without fields.
    Tarvik::Array<uint8_t>* get_data();

    Tarvik::List<Tarvik::Array<uint8_t>*>* m_EncodedValues = nullptr;
    Tarvik::List<Tarvik::String*>* m_FieldNames = nullptr;
    Tarvik::List<Tarvik::String*>* m_FileNames = nullptr;
    Tarvik::List<Tarvik::String*>* m_ContentTypes = nullptr;
    Tarvik::Array<uint8_t>* m_Boundary = nullptr; // 40 digits and letters
    bool m_HasFileParts = false;
};

class WebTranscoder final : public Tarvik::Object
{
    TARVIK_CLASS(WebTranscoder, Tarvik::Object)

public:
    // Two hexadecimal digits at offset and offset + 1 (either case); 63 ("?") when one is no digit.
    static uint8_t HexPairToByte(Tarvik::Array<uint8_t>* bytes, int32_t offset);
    static Tarvik::Array<uint8_t>* ByteToHexPair(uint8_t value, Tarvik::Array<uint8_t>* hexTable);
    // Form encoding: a space becomes "+", letters, digits and "*-._" stay, every other byte is escaped.
    static Tarvik::Array<uint8_t>* PercentEncode(Tarvik::Array<uint8_t>* bytes);
    static Tarvik::Array<uint8_t>* EncodeBytes(Tarvik::Array<uint8_t>* bytes, uint8_t escape,
                                               Tarvik::Array<uint8_t>* space, Tarvik::Array<uint8_t>* forbidden);
    static bool ContainsByte(Tarvik::Array<uint8_t>* array, uint8_t value);
    // "+" becomes a space and "%" with two digits that byte; an escape with fewer than two bytes after it stays.
    static Tarvik::Array<uint8_t>* PercentDecode(Tarvik::Array<uint8_t>* bytes);
    static Tarvik::Array<uint8_t>* DecodeBytes(Tarvik::Array<uint8_t>* bytes, uint8_t escape,
                                               Tarvik::Array<uint8_t>* space);
    // Whether pattern stands in array at index (an empty pattern always does).
    static bool MatchesAt(Tarvik::Array<uint8_t>* array, int32_t index, Tarvik::Array<uint8_t>* pattern);

    // The class's tables: the form's hexadecimal digits, the space of decoding, the space and the escaped
    // printable bytes of form encoding.
    static Tarvik::Array<uint8_t>* UcHexChars();
    static Tarvik::Array<uint8_t>* UrlSpace();
    static Tarvik::Array<uint8_t>* FormSpace();
    static Tarvik::Array<uint8_t>* FormForbidden();
    static constexpr uint8_t kUrlEscape = 37;
};
} // namespace ZorvaEngine
