/*
 * Parses the XML form of a property list into a tree of PropertyValue in one forward pass. The
 * parser moves a single position through the text: ReadTag takes the next tag, ParseValueWithTag
 * picks the kind of value by it, and arrays and dictionaries recurse for what they hold. The first
 * thing that does not fit makes every level return false, and the root then holds whatever was
 * read up to there.
 */
#include "iOS/PropertyList.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ios
{
namespace
{
const int kMaxDepth = 32;

class Parser
{
public:
    explicit Parser(const std::string& text) : m_Text(text) {}

    bool ParseDocument(PropertyValue& root)
    {
        SkipProlog();
        std::string tag;
        if (!ReadTag(tag))
            return false;
        // Only the start is compared because attributes such as a version may follow the name.
        // Without a plist element the first tag is taken as the root value itself.
        if (tag.rfind("plist", 0) == 0)
        {
            if (!ParseValue(root, 0))
                return false;
            return ReadTag(tag) && tag == "/plist";
        }
        return ParseValueWithTag(tag, root, 0);
    }

private:
    void SkipSpace()
    {
        while (m_Position < m_Text.size() && std::isspace(static_cast<unsigned char>(m_Text[m_Position])))
            ++m_Position;
    }
    // Skips the XML declaration, the document type and comments.
    void SkipProlog()
    {
        for (;;)
        {
            SkipSpace();
            // m_Position may equal the text's size but never exceeds it, which compare needs: it
            // throws std::out_of_range for a start beyond the end.
            if (m_Text.compare(m_Position, 2, "<?") == 0 || m_Text.compare(m_Position, 2, "<!") == 0)
            {
                const size_t end = m_Text.find('>', m_Position);
                m_Position = end == std::string::npos ? m_Text.size() : end + 1;
            }
            else
                return;
        }
    }
    bool ReadTag(std::string& tag)
    {
        SkipProlog();
        if (m_Position >= m_Text.size() || m_Text[m_Position] != '<')
            return false;
        const size_t end = m_Text.find('>', m_Position);
        if (end == std::string::npos)
            return false;
        // The slash stays in the tag and tells the forms apart: true/ is an empty element, /dict a
        // closing one, dict an opening one.
        tag = m_Text.substr(m_Position + 1, end - m_Position - 1);
        m_Position = end + 1;
        return true;
    }
    // Element text up to "</name>", with the five XML entities decoded.
    bool ReadText(const std::string& name, std::string& text)
    {
        const std::string close = "</" + name + ">";
        const size_t end = m_Text.find(close, m_Position);
        if (end == std::string::npos)
            return false;
        const std::string raw = m_Text.substr(m_Position, end - m_Position);
        m_Position = end + close.size();
        static const std::pair<const char*, char> kEntities[] = {
            {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
        text.clear();
        for (size_t i = 0; i < raw.size();)
        {
            bool replaced = false;
            // Decoded text is not scanned again, so &amp;lt; becomes &lt; and not a less-than
            // sign. An ampersand that starts none of the five is copied as it is.
            if (raw[i] == '&')
                for (const auto& entity : kEntities)
                    if (raw.compare(i, std::char_traits<char>::length(entity.first), entity.first) == 0)
                    {
                        text += entity.second;
                        i += std::char_traits<char>::length(entity.first);
                        replaced = true;
                        break;
                    }
            if (!replaced)
                text += raw[i++];
        }
        return true;
    }
    bool ParseValue(PropertyValue& value, int depth)
    {
        std::string tag;
        return ReadTag(tag) && ParseValueWithTag(tag, value, depth);
    }
    bool ParseValueWithTag(const std::string& tag, PropertyValue& value, int depth)
    {
        // The root is at depth 0, so 32 levels below it are accepted and the next one fails, which
        // bounds the recursion.
        if (depth > kMaxDepth)
            return false;
        if (tag == "true/" || tag == "false/")
        {
            value.kind = PropertyValue::kBoolean;
            value.boolean = tag == "true/";
            return true;
        }
        if (tag == "string" || tag == "integer" || tag == "real")
        {
            std::string text;
            if (!ReadText(tag, text))
                return false;
            if (tag == "string")
            {
                value.kind = PropertyValue::kString;
                value.text = text;
                return true;
            }
            char* end = nullptr;
            if (tag == "integer")
            {
                value.kind = PropertyValue::kInteger;
                value.integer = std::strtoll(text.c_str(), &end, 10);
            }
            else
            {
                value.kind = PropertyValue::kReal;
                value.real = std::strtod(text.c_str(), &end);
            }
            // The whole text has to be a number: 12 passes, while 12x and an empty text fail. An
            // integer out of range is clamped by strtoll and still passes.
            return end != text.c_str() && *end == 0;
        }
        if (tag == "string/")
        {
            value.kind = PropertyValue::kString;
            return true;
        }
        if (tag == "array/" || tag == "dict/")
        {
            value.kind = tag == "array/" ? PropertyValue::kArray : PropertyValue::kDictionary;
            return true;
        }
        if (tag == "array")
        {
            value.kind = PropertyValue::kArray;
            for (;;)
            {
                std::string next;
                if (!ReadTag(next))
                    return false;
                // The closing tag has to be tested before an element is added, so the tag is read
                // here and handed on.
                if (next == "/array")
                    return true;
                value.array.emplace_back();
                if (!ParseValueWithTag(next, value.array.back(), depth + 1))
                    return false;
            }
        }
        if (tag == "dict")
        {
            value.kind = PropertyValue::kDictionary;
            for (;;)
            {
                std::string next;
                if (!ReadTag(next))
                    return false;
                if (next == "/dict")
                    return true;
                std::string key;
                if (next != "key" || !ReadText("key", key))
                    return false;
                PropertyValue entry;
                if (!ParseValue(entry, depth + 1))
                    return false;
                // Stored only once its value has parsed; a repeated key keeps the last value.
                value.dictionary[key] = std::move(entry);
            }
        }
        return false;
    }

    const std::string& m_Text;
    size_t m_Position = 0;
};
} // namespace

const PropertyValue* PropertyValue::Find(const std::string& key) const
{
    // The pointer leads into this value's own dictionary and holds only while that entry stays.
    const auto found = dictionary.find(key);
    return kind == kDictionary && found != dictionary.end() ? &found->second : nullptr;
}

bool ParsePropertyList(const std::string& text, PropertyValue& root)
{
    // The parser fills in only the fields of the kind it finds, so the root has to start fresh.
    root = PropertyValue();
    Parser parser(text);
    return parser.ParseDocument(root);
}

bool ReadPropertyListFile(const std::string& path, PropertyValue& root)
{
    std::ifstream in(path, std::ios::binary);
    // root is left untouched when the file cannot be opened; an empty file fails in the parser for
    // want of a tag.
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    return ParsePropertyList(text.str(), root);
}
} // namespace ios
