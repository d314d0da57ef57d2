// The parser of the JSON tree: a lenient recursive splitter, not a tokenizer. The kind of the whole text is
// decided from its first characters; an array or object is cut into member tokens at its top-level commas
// and each token is parsed again by the same routine, so every level re-scans its own text. Children are
// parsed from views of the parent's text: only string texts, member names and Raw texts are copied out.

#include "game/util/json/JsonNode.h"

#include "Tarvik/Culture.h"
#include "Tarvik/Exception.h"

#include <cmath>

namespace Game
{
namespace
{
std::u16string_view Trim(std::u16string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && JsonNode::IsWhitespace(text[begin]))
        ++begin;
    while (end > begin && JsonNode::IsWhitespace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// The words true, false and null are compared ignoring case; none of their letters has a culture-specific
// case mapping, so the culture's rules come down to ASCII case folding here.
bool IsWord(std::u16string_view text, std::u16string_view word)
{
    if (text.size() != word.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != word[i])
            return false;
    }
    return true;
}

Tarvik::String* Copy(std::u16string_view text)
{
    return Tarvik::String::NewUtf16(text.data(), static_cast<int32_t>(text.size()));
}
} // namespace

void JsonNode::Parse(Tarvik::String* source, int32_t maxDepth, bool keepExcess, bool strict)
{
    if (source == nullptr)
    {
        kind = JsonNodeKind::Null;
        return;
    }
    ParseText(source->View(), maxDepth, keepExcess, strict, 0);
}

void JsonNode::ParseText(std::u16string_view source, int32_t maxDepth, bool keepExcess, bool strict, int32_t nesting)
{
    const std::u16string_view t = Trim(source);
    if (t.empty() || (strict && t[0] != u'[' && t[0] != u'{'))
    {
        kind = JsonNodeKind::Null;
        return;
    }
    if (IsWord(t, u"true") || IsWord(t, u"false"))
    {
        kind = JsonNodeKind::Bool;
        boolValue = t.size() == 4;
        return;
    }
    if (IsWord(t, u"null"))
    {
        kind = JsonNodeKind::Null;
        return;
    }
    if (t == kPositiveInfinity || t == kNegativeInfinity || t == kNotANumber)
    {
        kind = JsonNodeKind::Number;
        floatValue = t == kPositiveInfinity ? HUGE_VALF : (t == kNegativeInfinity ? -HUGE_VALF : NAN);
        return;
    }
    if (t[0] == u'"')
    {
        // Without its first and its last character, whatever the last one is; a lone quote gives empty text.
        kind = JsonNodeKind::String;
        text = t.size() < 2 ? Tarvik::String::Empty() : Copy(t.substr(1, t.size() - 2));
        return;
    }
    if (t[0] == u'[' || t[0] == u'{')
    {
        if (nesting >= kMaxParseNesting)
            Tarvik::Throw<Tarvik::InsufficientExecutionStackException>("The JSON text is nested too deeply.");
        if (t[0] == u'[')
        {
            kind = JsonNodeKind::Array;
            children = Tarvik::New<NodeList>();
        }
        else
        {
            kind = JsonNodeKind::Object;
            memberNames = Tarvik::New<NameList>();
            children = Tarvik::New<NodeList>();
        }
        ScanContainer(t, maxDepth, keepExcess, nesting);
        return;
    }

    // A number: the float read first; the integer read only for text without a point. A format failure of
    // either leaves a Null node (keeping what the float read stored); an out-of-range value ends the parse.
    const Tarvik::NumberFormat& culture = Tarvik::CurrentNumberFormat();
    float value = 0.0f;
    Tarvik::NumberParseStatus status = Tarvik::TryParseSingle(culture, t, value);
    if (status == Tarvik::NumberParseStatus::Overflow)
        Tarvik::ThrowParseFailure(status, "Single");
    if (status != Tarvik::NumberParseStatus::Ok)
    {
        kind = JsonNodeKind::Null;
        return;
    }
    floatValue = value;
    if (t.find(u'.') == std::u16string_view::npos)
    {
        int64_t integer = 0;
        status = Tarvik::TryParseInt64(culture, t, integer);
        if (status == Tarvik::NumberParseStatus::Overflow)
            Tarvik::ThrowParseFailure(status, "Int64");
        if (status != Tarvik::NumberParseStatus::Ok)
        {
            kind = JsonNodeKind::Null;
            return;
        }
        integerValue = integer;
        isInteger = true;
    }
    kind = JsonNodeKind::Number;
}

void JsonNode::ScanContainer(std::u16string_view t, int32_t maxDepth, bool keepExcess, int32_t nesting)
{
    const bool isObject = kind == JsonNodeKind::Object;
    const int32_t childDepth = maxDepth < -1 ? -2 : maxDepth - 1;
    const std::size_t length = t.size();
    std::size_t tokenStart = 1;
    int32_t depth = 0;
    bool inString = false;
    bool afterColon = false;
    // Not reset between members: a member whose name is not quoted takes the one before it.
    Tarvik::String* pendingName = Tarvik::String::Empty();
    // The opening bracket at position 0 is never examined.
    for (std::size_t p = 1; p < length; ++p)
    {
        const char16_t c = t[p];
        if (IsWhitespace(c))
            continue;
        if (c == u'\\')
        {
            ++p; // the next character is skipped, inside strings or not
            continue;
        }
        if (c == u'"')
        {
            if (!inString)
            {
                if (depth == 0 && isObject)
                    tokenStart = p;
                inString = true;
                continue;
            }
            if (depth == 0 && !afterColon && isObject)
                pendingName = Copy(t.substr(tokenStart + 1, p - tokenStart - 1));
            inString = false;
        }
        else if (inString)
            continue;
        if (isObject && depth == 0 && c == u':')
        {
            tokenStart = p + 1;
            afterColon = true;
        }
        if (c == u'[' || c == u'{')
            ++depth;
        else if (c == u']' || c == u'}')
            --depth;
        if ((c == u',' && depth == 0) || depth < 0)
        {
            afterColon = false;
            const std::u16string_view token = Trim(t.substr(tokenStart, p - tokenStart));
            JsonNode* child = nullptr;
            if (!token.empty())
            {
                if (maxDepth != -1)
                {
                    child = Tarvik::New<JsonNode>();
                    child->ParseText(token, childDepth, false, false, nesting + 1);
                }
                else if (keepExcess)
                    child = CreateRaw(Copy(token));
            }
            if (child != nullptr)
            {
                if (isObject)
                    memberNames->Add(pendingName);
                children->Add(child);
            }
            tokenStart = p + 1;
        }
    }
}
} // namespace Game
