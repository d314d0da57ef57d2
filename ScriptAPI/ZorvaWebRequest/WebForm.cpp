#include "ScriptAPI/ZorvaWebRequest/WebForm.h"

#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/ZorvaWebRequest/ZorvaWebRequest.h"

#include "Tarvik/Encoding.h"
#include "Tarvik/Exception.h"
#include "Tarvik/MemoryStream.h"
#include "Tarvik/Registration.h"

#include <cstring>
#include <string_view>

namespace ZorvaEngine
{
namespace
{
Tarvik::Array<uint8_t>* BytesOf(std::string_view text)
{
    auto* bytes = Tarvik::Array<uint8_t>::New(static_cast<int32_t>(text.size()));
    memcpy(bytes->Data(), text.data(), text.size());
    return bytes;
}

Tarvik::Array<uint8_t>* FormForbiddenBytes()
{
    // The printable bytes a URL-encoded form escapes: all but letters, digits and "*-._".
    std::string forbidden;
    for (int c = 33; c < 127; ++c)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*' || c == '-' ||
              c == '.' || c == '_'))
            forbidden += static_cast<char>(c);
    return BytesOf(forbidden);
}

const uint8_t* Data(Tarvik::Array<uint8_t>* array)
{
    return static_cast<const uint8_t*>(array->Data());
}

void WriteAll(Tarvik::MemoryStream& stream, Tarvik::Array<uint8_t>* bytes)
{
    stream.Write(bytes, 0, bytes->Length());
}
} // namespace

// The class initialiser's tables, made at first use (script objects exist only once the runtime runs); static
// data, seen by the collector.
Tarvik::Array<uint8_t>* WebTranscoder::UcHexChars()
{
    static Tarvik::Array<uint8_t>* const table = BytesOf("0123456789ABCDEF");
    return table;
}

Tarvik::Array<uint8_t>* WebTranscoder::UrlSpace()
{
    static Tarvik::Array<uint8_t>* const space = BytesOf("+");
    return space;
}

Tarvik::Array<uint8_t>* WebTranscoder::FormSpace()
{
    static Tarvik::Array<uint8_t>* const space = BytesOf("+");
    return space;
}

Tarvik::Array<uint8_t>* WebTranscoder::FormForbidden()
{
    static Tarvik::Array<uint8_t>* const forbidden = FormForbiddenBytes();
    return forbidden;
}

WebForm::WebForm()
{
    m_FieldNames = Tarvik::New<Tarvik::List<Tarvik::String*>>();
    m_FileNames = Tarvik::New<Tarvik::List<Tarvik::String*>>();
    m_EncodedValues = Tarvik::New<Tarvik::List<Tarvik::Array<uint8_t>*>>();
    m_ContentTypes = Tarvik::New<Tarvik::List<Tarvik::String*>>();
    m_Boundary = Tarvik::Array<uint8_t>::New(40);
    uint8_t* boundary = static_cast<uint8_t*>(m_Boundary->Data());
    for (int32_t i = 0; i < 40; ++i)
    {
        int32_t value = Random::Range(48, 110);
        if (value > 57)
            value += value + 7 <= 90 ? 7 : 13;
        boundary[i] = static_cast<uint8_t>(value);
    }
}

Tarvik::Encoding* WebForm::get_AsciiEncoding()
{
    return Tarvik::Encoding::ASCII();
}

void WebForm::AddTextField(Tarvik::String* fieldName, Tarvik::String* value)
{
    AddTextField(fieldName, value, Tarvik::Encoding::UTF8());
}

void WebForm::AddTextField(Tarvik::String* fieldName, Tarvik::String* value, Tarvik::Encoding* encoding)
{
    if (encoding == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>("");
    m_FieldNames->Add(fieldName);
    m_FileNames->Add(nullptr);
    m_EncodedValues->Add(encoding->GetBytes(value));
    m_ContentTypes->Add(Tarvik::String::New("text/plain; charset=\"" + encoding->WebName()->ToUtf8() + "\""));
}

Tarvik::Dictionary<Tarvik::String*, Tarvik::String*>* WebForm::get_headers()
{
    auto* headers = Tarvik::New<Tarvik::Dictionary<Tarvik::String*, Tarvik::String*>>();
    headers->Set(Tarvik::String::New("Content-Type"), Tarvik::String::New("application/x-www-form-urlencoded"));
    return headers;
}

Tarvik::Array<uint8_t>* WebForm::get_data()
{
    auto* stream = Tarvik::New<Tarvik::MemoryStream>(1024);
    for (int32_t i = 0; i < m_FieldNames->Count(); ++i)
    {
        if (i > 0)
            stream->WriteByte('&');
        WriteAll(*stream, WebTranscoder::PercentEncode(Tarvik::Encoding::UTF8()->GetBytes((*m_FieldNames)[i])));
        stream->WriteByte('=');
        WriteAll(*stream, WebTranscoder::PercentEncode((*m_EncodedValues)[i]));
    }
    return stream->ToArray();
}

uint8_t WebTranscoder::HexPairToByte(Tarvik::Array<uint8_t>* bytes, int32_t offset)
{
    if (bytes == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>("");
    int32_t result = 0;
    for (int32_t i = offset; i < offset + 2; ++i)
    {
        if (i < 0 || i >= bytes->Length())
            Tarvik::detail::ThrowIndexOutOfRange();
        const uint8_t c = Data(bytes)[i];
        const int32_t digit = c >= '0' && c <= '9' ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A'             ? c - 'A' + 10
                                                     : c;
        if (digit > 15)
            return 63;
        result = result * 16 + digit;
    }
    return static_cast<uint8_t>(result);
}

Tarvik::Array<uint8_t>* WebTranscoder::ByteToHexPair(uint8_t value, Tarvik::Array<uint8_t>* hexTable)
{
    if (hexTable == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>("");
    auto* pair = Tarvik::Array<uint8_t>::New(2);
    static_cast<uint8_t*>(pair->Data())[0] = hexTable->Items()[value >> 4];
    static_cast<uint8_t*>(pair->Data())[1] = hexTable->Items()[value & 15];
    return pair;
}

Tarvik::Array<uint8_t>* WebTranscoder::PercentEncode(Tarvik::Array<uint8_t>* bytes)
{
    return EncodeBytes(bytes, kUrlEscape, FormSpace(), FormForbidden());
}

Tarvik::Array<uint8_t>* WebTranscoder::EncodeBytes(Tarvik::Array<uint8_t>* bytes, uint8_t escape,
                                                   Tarvik::Array<uint8_t>* space, Tarvik::Array<uint8_t>* forbidden)
{
    if (bytes == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>("");
    auto* stream = Tarvik::New<Tarvik::MemoryStream>(bytes->Length() * 2);
    for (int32_t i = 0; i < bytes->Length(); ++i)
    {
        const uint8_t b = Data(bytes)[i];
        if (b == 32)
            WriteAll(*stream, space);
        else if (b > 32 && b < 127 && !ContainsByte(forbidden, b))
            stream->WriteByte(b);
        else
        {
            stream->WriteByte(escape);
            WriteAll(*stream, ByteToHexPair(b, UcHexChars()));
        }
    }
    return stream->ToArray();
}

bool WebTranscoder::ContainsByte(Tarvik::Array<uint8_t>* array, uint8_t value)
{
    if (array == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>("");
    return memchr(array->Data(), value, static_cast<size_t>(array->Length())) != nullptr;
}

Tarvik::Array<uint8_t>* WebTranscoder::PercentDecode(Tarvik::Array<uint8_t>* bytes)
{
    return DecodeBytes(bytes, kUrlEscape, UrlSpace());
}

Tarvik::Array<uint8_t>* WebTranscoder::DecodeBytes(Tarvik::Array<uint8_t>* bytes, uint8_t escape,
                                                   Tarvik::Array<uint8_t>* space)
{
    if (bytes == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>("");
    const int32_t length = bytes->Length();
    auto* stream = Tarvik::New<Tarvik::MemoryStream>(length);
    for (int32_t i = 0; i < length; ++i)
    {
        if (space->Length() > 0 && MatchesAt(bytes, i, space))
        {
            stream->WriteByte(32);
            i += space->Length() - 1;
        }
        else if (Data(bytes)[i] == escape && i + 2 < length)
        {
            stream->WriteByte(HexPairToByte(bytes, i + 1));
            i += 2;
        }
        else
            stream->WriteByte(Data(bytes)[i]);
    }
    return stream->ToArray();
}

bool WebTranscoder::MatchesAt(Tarvik::Array<uint8_t>* array, int32_t index, Tarvik::Array<uint8_t>* pattern)
{
    if (array == nullptr || pattern == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>("");
    if (index < 0 || int64_t(index) + pattern->Length() > array->Length())
        return pattern->Length() == 0;
    return memcmp(Data(array) + index, Data(pattern), static_cast<size_t>(pattern->Length())) == 0;
}
} // namespace ZorvaEngine

using ZorvaEngine::Networking::kWebRequestModuleImage;

TARVIK_REGISTER(ZorvaEngine::WebForm, kWebRequestModuleImage, "ZorvaEngine", "WebForm")
{
    using ZorvaEngine::WebForm;
    r.Field("encodedValues", &WebForm::m_EncodedValues).Flags(Tarvik::FieldAttributes::Private);
    r.Field("fieldNames", &WebForm::m_FieldNames).Flags(Tarvik::FieldAttributes::Private);
    r.Field("fileNames", &WebForm::m_FileNames).Flags(Tarvik::FieldAttributes::Private);
    r.Field("contentTypes", &WebForm::m_ContentTypes).Flags(Tarvik::FieldAttributes::Private);
    r.Field("boundary", &WebForm::m_Boundary).Flags(Tarvik::FieldAttributes::Private);
    r.Field("hasFileParts", &WebForm::m_HasFileParts).Flags(Tarvik::FieldAttributes::Private);
    r.Constructor<>();
    r.Method("get_AsciiEncoding", &WebForm::get_AsciiEncoding);
    r.Method("AddTextField", static_cast<void (WebForm::*)(Tarvik::String*, Tarvik::String*)>(&WebForm::AddTextField));
    r.Method("AddTextField",
             static_cast<void (WebForm::*)(Tarvik::String*, Tarvik::String*, Tarvik::Encoding*)>(&WebForm::AddTextField));
    r.Method("get_headers", &WebForm::get_headers);
    r.Method("get_data", &WebForm::get_data);
}
TARVIK_REGISTER(ZorvaEngine::WebTranscoder, kWebRequestModuleImage, "ZorvaEngine", "WebTranscoder")
{
    using ZorvaEngine::WebTranscoder;
    r.Method("HexPairToByte", &WebTranscoder::HexPairToByte);
    r.Method("ByteToHexPair", &WebTranscoder::ByteToHexPair);
    r.Method("PercentEncode", &WebTranscoder::PercentEncode);
    r.Method("EncodeBytes", &WebTranscoder::EncodeBytes);
    r.Method("ContainsByte", &WebTranscoder::ContainsByte);
    r.Method("PercentDecode", &WebTranscoder::PercentDecode);
    r.Method("DecodeBytes", &WebTranscoder::DecodeBytes);
    r.Method("MatchesAt", &WebTranscoder::MatchesAt);
}
