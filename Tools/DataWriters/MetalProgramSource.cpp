/*
 * Turns Metal shader text into binding records and program blobs. One stage drops the conditional
 * branches that a set of names does not select; the other cuts the text into tokens, gathers the
 * structures into a map, finds the entry function by name and qualifier, and turns its parameters
 * into records. The tokenizer throws preprocessor lines away without evaluating them, so
 * conditionals must be resolved before reflection, or declarations from all branches would be read
 * together. The stages share no state. A failure returns false with a text in error, and output
 * gathered up to then may be partial.
 */
#include "Tools/DataWriters/MetalProgramSource.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

namespace
{
namespace metalsource
{
// Vertex inputs number from this target in stored Metal data (older data numbered differently).
constexpr uint32_t kFirstAttributeTarget = 13;
// Attribute numbers run from 0 to 13, which gives attribute targets 13 to 26. ReflectEntry refuses
// anything higher.
constexpr uint32_t kVertexChannels = 14;
// Largest array count accepted. One more than this marks a count that could not be read, so both
// layout functions refuse it with the same comparison. The limit also keeps one value member
// small: a float4x4 array of 65536 elements takes 4 MiB, far from overflowing 32 bits.
constexpr uint32_t kMaxArray = 1u << 16;

bool IsWordChar(char c)
{
    // The cast matters: isalnum is undefined for a negative char, which a non-ASCII byte in the
    // text can be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Words, numbers and single punctuation, with "[[" and "]]" kept whole; comments and preprocessor lines dropped.
std::vector<std::string> Tokens(const std::string& text)
{
    std::vector<std::string> tokens;
    bool lineStart = true;
    for (size_t i = 0; i < text.size();)
    {
        const char c = text[i];
        if (c == '\n')
        {
            lineStart = true;
            ++i;
        }
        else if (std::isspace(static_cast<unsigned char>(c)))
            ++i;
        else if (text.compare(i, 2, "//") == 0)
            i = std::min(text.size(), text.find('\n', i));
        else if (text.compare(i, 2, "/*") == 0)
            i = std::min(text.size(), text.find("*/", i + 2) + 2);
        else if (c == '#' && lineStart)
            i = std::min(text.size(), text.find('\n', i));
        else
        {
            // From here to the next newline a '#' is ordinary punctuation, since a directive must
            // be the first thing on its line.
            lineStart = false;
            size_t end = i + 1;
            if (IsWordChar(c))
                while (end < text.size() && IsWordChar(text[end]))
                    ++end;
            else if ((c == '[' || c == ']') && i + 1 < text.size() && text[i + 1] == c)
                end = i + 2;
            tokens.push_back(text.substr(i, end - i));
            i = end;
        }
    }
    return tokens;
}

// One member of a structure as written, not yet laid out. The attributes hold texts without
// spaces, such as "attribute(3)".
struct Member
{
    std::string type;
    std::string name;
    uint32_t count = 0; // 0: not an array
    std::vector<std::string> attributes;
};
typedef std::map<std::string, std::vector<Member>> Structs;

// "[[a(1), b]]" at `at` into attribute texts; at moves past it.
void ReadAttributes(const std::vector<std::string>& t, size_t& at, std::vector<std::string>& out)
{
    // Loops because several bracket groups may follow each other; their attributes all land in the
    // same list. Tokens are joined without spaces, so "[[ buffer ( 2 ) ]]" gives "buffer(2)", the
    // form AttributeIndex matches.
    while (at < t.size() && t[at] == "[[")
    {
        std::string text;
        for (++at; at < t.size() && t[at] != "]]"; ++at)
        {
            if (t[at] == ",")
            {
                out.push_back(text);
                text.clear();
            }
            else
                text += t[at];
        }
        if (!text.empty())
            out.push_back(text);
        if (at < t.size())
            ++at;
    }
}

// Finds an attribute such as "buffer(12)" for the kind "buffer" and yields 12. False covers both a
// missing attribute and an index that is not a plain number, and index is then left as it was.
bool AttributeIndex(const std::vector<std::string>& attributes, const char* kind, uint32_t& index)
{
    const std::string prefix = std::string(kind) + "(";
    for (const std::string& attribute : attributes)
        if (attribute.compare(0, prefix.size(), prefix) == 0 && attribute.back() == ')')
        {
            const std::string digits = attribute.substr(prefix.size(), attribute.size() - prefix.size() - 1);
            // At most four digits, so stoul cannot throw for a value out of range.
            if (digits.empty() || digits.size() > 4 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
                return false;
            index = uint32_t(std::stoul(digits));
            return true;
        }
    return false;
}

// Scans for "struct Name {" and splits the body at semicolons. The last two words of a declaration
// are taken as type and name, so anything before them is ignored. Structures that hold other
// structures need no special order here, because member types stay plain names until layout looks
// them up.
Structs ReadStructs(const std::vector<std::string>& t)
{
    Structs structs;
    for (size_t at = 0; at + 2 < t.size(); ++at)
    {
        if (t[at] != "struct" || t[at + 2] != "{")
            continue;
        std::vector<Member>& members = structs[t[at + 1]];
        size_t i = at + 3;
        while (i < t.size() && t[i] != "}")
        {
            Member member;
            std::vector<std::string> words;
            for (; i < t.size() && t[i] != ";" && t[i] != "}"; ++i)
            {
                if (t[i] == "[[")
                {
                    ReadAttributes(t, i, member.attributes);
                    // ReadAttributes leaves i on the token after "]]"; stepping back lets the
                    // loop's own increment land there instead of skipping it, which would lose a
                    // ";" and join two members.
                    --i;
                }
                else if (t[i] == "[" && i + 2 < t.size() && t[i + 2] == "]")
                {
                    const std::string& digits = t[i + 1];
                    // Only a literal count is read. "[4]" gives 4, while a named constant gives
                    // the marker above kMaxArray, which makes the layout fail rather than assume a
                    // size. Fewer than seven digits keeps stoul within range; 999999 still parses
                    // and is refused later by the same limit.
                    member.count = std::all_of(digits.begin(), digits.end(), ::isdigit) && digits.size() < 7
                                       ? uint32_t(std::stoul(digits))
                                       : kMaxArray + 1;
                    i += 2;
                }
                else if (IsWordChar(t[i][0]) && t[i] != "const")
                    words.push_back(t[i]);
            }
            // Declarations with fewer than two words, such as an empty one, add no member.
            if (words.size() >= 2)
            {
                member.name = words.back();
                member.type = words[words.size() - 2];
                members.push_back(member);
            }
            if (i < t.size() && t[i] == ";")
                ++i;
        }
        // Resumes at the closing brace, so the tokens of a body are not searched again.
        at = i;
    }
    return structs;
}

// Size, alignment and shape of one value type. The defaults describe a type that is not a value,
// with an alignment of 1 that is harmless in AlignUp.
struct Layout
{
    uint32_t size = 0; // 0: not a value type
    uint32_t align = 1;
    uint32_t type = 0;
    uint32_t rows = 1, columns = 1;
    bool matrix = false;
};

// Scalars, vectors and column matrices as Metal lays them out (a three-vector takes four).
Layout ValueLayout(const std::string& name)
{
    static const struct
    {
        const char* name;
        uint32_t size, type;
    } kScalars[] = {{"float", 4, 0}, {"half", 2, 3}, {"int", 4, 1}, {"uint", 4, 1}, {"short", 2, 4}, {"bool", 1, 2}};
    // No scalar name in the table is the start of another, so at most one entry matches. What
    // follows the name decides the shape: nothing, one digit, or digit x digit.
    for (const auto& scalar : kScalars)
    {
        const size_t length = std::strlen(scalar.name);
        if (name.compare(0, length, scalar.name) != 0)
            continue;
        const std::string rest = name.substr(length);
        // Bytes of an n-vector: float3 takes 4 * 4 = 16, not 12, and half3 takes 8. The same
        // number serves as its alignment.
        const auto vector = [&](uint32_t n) { return scalar.size * (n == 3 ? 4 : n); };
        if (rest.empty())
            return Layout{scalar.size, scalar.size, scalar.type, 1, 1, false};
        if (rest.size() == 1 && rest[0] >= '2' && rest[0] <= '4')
        {
            const uint32_t n = uint32_t(rest[0] - '0');
            // A vector is one row of n columns, unlike a matrix, whose rows come from its second
            // digit.
            return Layout{vector(n), vector(n), scalar.type, 1, n, false};
        }
        // Only float and half form matrices; a name like int2x2 falls through to the empty layout.
        if (rest.size() == 3 && rest[1] == 'x' && rest[0] >= '2' && rest[0] <= '4' && rest[2] >= '2' &&
            rest[2] <= '4' && (scalar.type == 0 || scalar.type == 3))
        {
            // The first digit counts columns and the second rows, each column being stored as a
            // vector. float4x3 is therefore four columns of 16 bytes: size 64, alignment 16, rows
            // 3, columns 4.
            const uint32_t columns = uint32_t(rest[0] - '0'), rows = uint32_t(rest[2] - '0');
            return Layout{vector(rows) * columns, vector(rows), scalar.type, rows, columns, true};
        }
    }
    return Layout{};
}

// Rounds up to a multiple of align, which must not be 0: AlignUp(20, 16) is 35 / 16 * 16 = 32.
uint32_t AlignUp(uint32_t value, uint32_t align)
{
    return (value + align - 1) / align * align;
}

ShaderValueRecord ValueRecord(const Member& member, const Layout& layout, uint32_t offset)
{
    ShaderValueRecord value;
    value.name = member.name;
    value.type = layout.type;
    value.rows = layout.rows;
    value.columns = layout.columns;
    value.matrix = layout.matrix;
    value.arraySize = member.count;
    value.offset = offset;
    return value;
}

// A structure of values only (the elements of a structure parameter): its members, size and alignment.
bool LayOutValueStruct(const std::vector<Member>& members, std::vector<ShaderValueRecord>& values, uint32_t& size,
                       uint32_t& align)
{
    size = 0;
    align = 1;
    for (const Member& member : members)
    {
        // A nested structure has no value layout, so structures go one level deep only. The caller
        // drops its record on false, together with the members already added.
        const Layout layout = ValueLayout(member.type);
        if (layout.size == 0 || member.count > kMaxArray)
            return false;
        size = AlignUp(size, layout.align);
        values.push_back(ValueRecord(member, layout, size));
        size += layout.size * std::max(member.count, 1u);
        align = std::max(align, layout.align);
    }
    // Rounding the size up makes it the distance between array elements. A float3 followed by a
    // float ends at byte 20, and with alignment 16 the size becomes 32.
    size = AlignUp(size, align);
    return true;
}

// Places the members in declaration order; values and structures go to separate lists but share
// one running offset. For float4x4 m, float3 d[2], float t the offsets are 0, 64 and 96, and the
// end at 100 rounds up to a size of 112. bindIndex is left for the caller to set.
bool LayOutConstantBuffer(const std::string& name, const Structs& structs, ShaderConstantBufferRecord& buffer,
                          std::string& error)
{
    const auto found = structs.find(name);
    if (found == structs.end())
    {
        error = "constant buffer structure " + name + " is not declared";
        return false;
    }
    buffer.name = name;
    uint32_t offset = 0, align = 1;
    for (const Member& member : found->second)
    {
        if (member.count > kMaxArray)
        {
            error = name + "." + member.name + ": array count not read";
            return false;
        }
        const Layout layout = ValueLayout(member.type);
        if (layout.size != 0)
        {
            offset = AlignUp(offset, layout.align);
            buffer.values.push_back(ValueRecord(member, layout, offset));
            // A count of 0 means a single value, hence the max with 1.
            offset += layout.size * std::max(member.count, 1u);
            align = std::max(align, layout.align);
            continue;
        }
        // Not a built-in value type, so the member must name a structure read from the same text.
        const auto inner = structs.find(member.type);
        ShaderStructRecord record;
        uint32_t innerAlign = 1;
        if (inner == structs.end() || !LayOutValueStruct(inner->second, record.members, record.size, innerAlign))
        {
            error =
                name + "." + member.name + ": type " + member.type + " is neither a value nor a structure of values";
            return false;
        }
        offset = AlignUp(offset, innerAlign);
        record.name = member.name;
        record.offset = offset;
        record.arraySize = member.count;
        buffer.structs.push_back(record);
        offset += record.size * std::max(member.count, 1u);
        align = std::max(align, innerAlign);
    }
    buffer.size = AlignUp(offset, align);
    return true;
}

// Maps a texture type name, without its template arguments, to the dimension code of the record. 0
// means a type that is not handled, and ReflectEntry reports it as an error.
uint32_t TextureDimension(const std::string& type)
{
    if (type == "texture2d" || type == "depth2d" || type == "texture2d_ms" || type == "depth2d_ms")
        return 2;
    if (type == "texture3d")
        return 3;
    if (type == "texturecube" || type == "depthcube")
        return 4;
    if (type == "texture2d_array" || type == "depth2d_array" || type == "texture2d_ms_array" ||
        type == "depth2d_ms_array")
        return 5;
    return 0;
}
// A conditional's expression over defined names: defined(X), defined X, !, &&, ||, parentheses, numbers and
// defined names (1).
class Condition
{
public:
    // Splits the text up front and stops at a line comment. The set of names is held by reference
    // and must outlive the object; the text is not kept.
    Condition(const std::string& text, const std::set<std::string>& names) : m_Names(names)
    {
        for (size_t i = 0; i < text.size();)
        {
            if (std::isspace(static_cast<unsigned char>(text[i])))
                ++i;
            else if (text.compare(i, 2, "//") == 0)
                break;
            else if (text.compare(i, 2, "&&") == 0 || text.compare(i, 2, "||") == 0)
            {
                m_Tokens.push_back(text.substr(i, 2));
                i += 2;
            }
            else if (IsWordChar(text[i]))
            {
                size_t end = i;
                while (end < text.size() && IsWordChar(text[end]))
                    ++end;
                m_Tokens.push_back(text.substr(i, end - i));
                i = end;
            }
            else
                m_Tokens.push_back(std::string(1, text[i++]));
        }
    }
    // Succeeds only if all tokens were used. For "A == 1" the parser stops after A with tokens
    // left over, so the comparison is reported as unreadable instead of being taken for A alone.
    // One object serves one call, as m_At is not reset.
    bool Evaluate(bool& value)
    {
        value = Or();
        return !m_Failed && m_At == m_Tokens.size();
    }

private:
    // Past the last token this returns a static string, so that a reference can be returned and
    // the parser can look ahead without a bounds check.
    const std::string& Peek() const
    {
        static const std::string kEnd;
        return m_At < m_Tokens.size() ? m_Tokens[m_At] : kEnd;
    }
    // Lowest precedence: Or calls And, And calls Unary, and a parenthesis in Unary starts again at
    // Or.
    bool Or()
    {
        bool value = And();
        while (Peek() == "||")
        {
            ++m_At;
            // The call must stand on the left. With value first, a true value would skip the call,
            // the right operand's tokens would stay unread and Evaluate would fail.
            value = And() || value;
        }
        return value;
    }
    bool And()
    {
        bool value = Unary();
        while (Peek() == "&&")
        {
            ++m_At;
            // Same order as in Or: the operand is read even when the result is already false.
            value = Unary() && value;
        }
        return value;
    }
    // Reads one operand and moves forward by at least one token, even past the end, so the
    // recursion ends on broken input too. Errors only set m_Failed; the value returned then has no
    // meaning.
    bool Unary()
    {
        const std::string token = Peek();
        ++m_At;
        if (token == "!")
            return !Unary();
        if (token == "(")
        {
            const bool value = Or();
            m_Failed = m_Failed || Peek() != ")";
            ++m_At;
            return value;
        }
        if (token == "defined")
        {
            const bool parenthesis = Peek() == "(";
            m_At += parenthesis ? 1 : 0;
            const std::string name = Peek();
            ++m_At;
            if (parenthesis)
            {
                m_Failed = m_Failed || Peek() != ")";
                ++m_At;
            }
            m_Failed = m_Failed || name.empty() || !IsWordChar(name[0]);
            return m_Names.count(name) != 0;
        }
        // Base 0 accepts decimal, octal and hexadecimal numbers; any nonzero number counts as
        // true.
        if (!token.empty() && std::isdigit(static_cast<unsigned char>(token[0])))
            return std::strtol(token.c_str(), nullptr, 0) != 0;
        if (!token.empty() && IsWordChar(token[0]))
            return m_Names.count(token) != 0;
        m_Failed = true;
        return false;
    }

    std::vector<std::string> m_Tokens;
    const std::set<std::string>& m_Names;
    size_t m_At = 0;
    bool m_Failed = false;
};
} // namespace metalsource
} // namespace

using namespace metalsource;

std::string MetalTwinOf(const std::string& file)
{
    // Only the last extension is replaced, and a name without a dot just gets ".metal" added.
    const size_t dot = file.rfind('.');
    return (dot == std::string::npos ? file : file.substr(0, dot)) + ".metal";
}

// Goes through the source line by line with a stack of open conditionals. Conditional lines are
// dropped, not blanked, so line numbers in resolved differ from those in source; error messages
// count source lines. On false, resolved holds the text gathered so far.
bool ResolveMetalConditionals(const std::string& source, const std::vector<std::string>& defined, std::string& resolved,
                              std::string& error)
{
    std::set<std::string> names(defined.begin(), defined.end());
    // Per open conditional: whether its current branch is taken, whether a branch was taken, whether the
    // conditional around it is active.
    struct Open
    {
        bool taking, taken, outer;
    };
    std::vector<Open> open;
    resolved.clear();
    size_t lineNumber = 0;
    for (size_t start = 0; start < source.size();)
    {
        size_t end = source.find('\n', start);
        // The newline stays part of the line so that kept lines are copied unchanged; the last
        // line may lack one.
        end = end == std::string::npos ? source.size() : end + 1;
        const std::string line = source.substr(start, end - start);
        start = end;
        ++lineNumber;
        const bool active = open.empty() || open.back().taking;
        const size_t hash = line.find_first_not_of(" \t");
        if (hash == std::string::npos || line[hash] != '#')
        {
            if (active)
                resolved += line;
            continue;
        }
        std::istringstream words(line.substr(hash + 1));
        std::string directive, rest;
        words >> directive;
        std::getline(words, rest);
        // Sets value and returns whether the directive could be read. #ifdef and #ifndef look at
        // the first word only and fail without one.
        const auto evaluate = [&](bool& value)
        {
            if (directive == "ifdef" || directive == "ifndef")
            {
                std::istringstream name(rest);
                std::string word;
                name >> word;
                value = (names.count(word) != 0) == (directive == "ifdef");
                return !word.empty();
            }
            return Condition(rest, names).Evaluate(value);
        };
        bool value = false;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (directive == "if" || directive == "ifdef" || directive == "ifndef")
        {
            // Inside a dropped branch the expression is not evaluated, so an unreadable condition
            // there is no error. The conditional is still pushed, to match its #endif.
            if (active && !evaluate(value))
            {
                error = where + "cannot read #" + directive + rest;
                return false;
            }
            value = active && value;
            open.push_back(Open{value, value, active});
        }
        else if (directive == "elif" && !open.empty())
        {
            Open& top = open.back();
            // The state of the surrounding conditional is needed here, because active describes
            // the branch that is ending. With only B defined, "#if A, #elif B, #else" takes the
            // #elif, and taken then keeps the #else out.
            if (top.outer && !top.taken && !evaluate(value))
            {
                error = where + "cannot read #elif" + rest;
                return false;
            }
            top.taking = top.outer && !top.taken && value;
            top.taken = top.taken || top.taking;
        }
        else if (directive == "else" && !open.empty())
        {
            Open& top = open.back();
            top.taking = top.outer && !top.taken;
            // Set even if the branch is dropped, so nothing after #else can be taken.
            top.taken = true;
        }
        else if (directive == "endif" && !open.empty())
            open.pop_back();
        else if (directive == "elif" || directive == "else" || directive == "endif")
        {
            error = where + "#" + directive + " without #if";
            return false;
        }
        else if (active)
        {
            // A #define counts only in a kept branch and only for conditionals below it. The line
            // itself stays in the text, as do other directives.
            if (directive == "define")
            {
                std::istringstream name(rest);
                std::string word;
                name >> word;
                // Just the name is stored: "MAX(a,b)" adds "MAX".
                names.insert(word.substr(0, word.find('(')));
            }
            resolved += line;
        }
    }
    if (!open.empty())
    {
        error = "#if without #endif";
        return false;
    }
    return true;
}

namespace
{
// Finds the entry function, sorts its parameters by their attributes and adds to records. Records
// of earlier parameters remain when a later one fails, so the caller should discard them on false.
bool ReflectEntry(const std::string& source, const std::string& entry, const char* qualifier,
                  ShaderVariantRecords& records, std::string& error)
{
    const bool vertex = std::strcmp(qualifier, "vertex") == 0;
    const std::vector<std::string> t = Tokens(source);
    const Structs structs = ReadStructs(t);
    // "<vertex|fragment|kernel> <type...> entry (".
    size_t open = 0;
    // The qualifier must be one of the three tokens before the entry name, as in "vertex VertexOut
    // vertexMain (". This keeps a call of the same function from being taken for its definition.
    // at starts from 1, so open is at least 2 once found and 0 can mean not found.
    for (size_t at = 1; at + 1 < t.size() && open == 0; ++at)
        if (t[at] == entry && t[at + 1] == "(")
            for (size_t back = at; back-- > 0 && back + 4 > at;)
                if (t[back] == qualifier)
                    open = at + 1;
    if (open == 0)
    {
        error = std::string("no ") + qualifier + " function " + entry;
        return false;
    }
    std::map<std::string, uint32_t> samplers;
    std::vector<ShaderTextureRecord> textures;
    uint32_t bufferMask = 0;
    size_t at = open + 1;
    while (at < t.size() && t[at] != ")" && t[at] != "{")
    {
        std::vector<std::string> words, attributes;
        int depth = 0;
        bool deviceSpace = false, constQualified = false, pointer = false;
        // One parameter per pass. depth counts angle brackets, so the comma in "texture2d<float,
        // access::read>" does not end the parameter, and words inside the brackets are not taken
        // for its type or name.
        for (; at < t.size() && !(depth == 0 && (t[at] == "," || t[at] == ")")); ++at)
        {
            if (depth == 0)
            {
                deviceSpace = deviceSpace || t[at] == "device";
                constQualified = constQualified || t[at] == "const";
                pointer = pointer || t[at] == "*";
            }
            if (t[at] == "[[")
            {
                ReadAttributes(t, at, attributes);
                --at;
            }
            else if (t[at] == "<")
                ++depth;
            else if (t[at] == ">")
                --depth;
            else if (depth == 0 && IsWordChar(t[at][0]) && t[at] != "const" && t[at] != "constant" &&
                     t[at] != "device" && t[at] != "thread")
                words.push_back(t[at]);
        }
        if (at < t.size() && t[at] == ",")
            ++at;
        // After the address space and const are dropped, the last two words are type and name:
        // "constant Globals& g" leaves Globals and g.
        if (words.size() < 2)
            continue;
        const std::string& type = words[words.size() - 2];
        const std::string& name = words.back();
        uint32_t index = 0;
        if (AttributeIndex(attributes, "buffer", index))
        {
            // The bound also keeps the shifts into the 32-bit bufferMask valid.
            if (index >= 31)
            {
                error = name + ": buffer index " + std::to_string(index) + " past the argument table";
                return false;
            }
            // A pointer into constant memory is recorded here too, as read-only, because writable
            // needs the device space without const.
            if (deviceSpace || pointer)
            {
                // Device memory is a storage buffer bound by its name; constant memory is a constant buffer.
                records.buffers.push_back(ShaderStorageBufferRecord{name, index, deviceSpace && !constQualified});
                bufferMask |= 1u << index;
                continue;
            }
            ShaderConstantBufferRecord buffer;
            if (!LayOutConstantBuffer(type, structs, buffer, error))
                return false;
            buffer.bindIndex = index;
            bufferMask |= 1u << index;
            records.constantBuffers.push_back(buffer);
        }
        else if (AttributeIndex(attributes, "texture", index))
        {
            const uint32_t dimension = TextureDimension(type);
            if (dimension == 0)
            {
                error = name + ": texture type " + type + " not read";
                return false;
            }
            // The sampler is unknown until all parameters are read, since it may be declared after
            // its texture.
            textures.push_back(ShaderTextureRecord{name, index, -1, dimension});
        }
        else if (AttributeIndex(attributes, "sampler", index))
            samplers[name] = index;
        else if (vertex && std::find(attributes.begin(), attributes.end(), "stage_in") != attributes.end())
        {
            const auto found = structs.find(type);
            if (found == structs.end())
            {
                error = "stage input structure " + type + " is not declared";
                return false;
            }
            for (const Member& member : found->second)
            {
                uint32_t channel = 0;
                // Members without an attribute index are not vertex inputs and are passed over.
                if (!AttributeIndex(member.attributes, "attribute", channel))
                    continue;
                if (channel >= kVertexChannels)
                {
                    error = member.name + ": attribute " + std::to_string(channel) + " is not a vertex channel";
                    return false;
                }
                // For attribute(2) this sets bit 2 of sourceMap and adds the pair (2, 15).
                records.sourceMap |= 1u << channel;
                records.channels.emplace_back(channel, kFirstAttributeTarget + channel);
            }
        }
    }
    // The vertex streams are bound after the vertex stage's constant buffers.
    if (vertex && bufferMask != 0 && (bufferMask & (bufferMask + 1)) != 0)
    {
        error = "vertex constant buffers must take buffer indices from 0 without gaps";
        return false;
    }
    for (ShaderTextureRecord& texture : textures)
    {
        // Matched by name: texture "_MainTex" looks for "sampler_MainTex". Without a match the
        // sampler stays -1; a sampler without a texture is ignored.
        const auto sampler = samplers.find("sampler" + texture.name);
        texture.sampler = sampler != samplers.end() ? int32_t(sampler->second) : -1;
        records.textures.push_back(texture);
    }
    return true;
}
} // namespace

bool ReflectMetalEntry(const std::string& source, const std::string& entry, bool vertex, ShaderVariantRecords& records,
                       std::string& error)
{
    return ReflectEntry(source, entry, vertex ? "vertex" : "fragment", records, error);
}

bool ReflectMetalKernel(const std::string& source, ShaderVariantRecords& records, std::string& error)
{
    return ReflectEntry(source, kMetalComputeEntry, "kernel", records, error);
}

std::string WriteMetalProgramBlob(const std::string& entry, const std::string& source)
{
    constexpr uint32_t kHeader = 36;
    // The text offset counts the entry name and its terminating zero: for "vertexMain" it is 36 +
    // 10 + 1 = 47. The text is therefore not aligned, and it runs to the end of the blob without a
    // terminator. The words are in the byte order of the machine that runs this.
    const uint32_t words[9] = {0xF00DCAFEu, kHeader, 2, kHeader + uint32_t(entry.size()) + 1, 0, 0, 0, 0, 0};
    std::string blob(reinterpret_cast<const char*>(words), sizeof(words));
    blob += entry;
    blob.push_back('\0');
    blob += source;
    return blob;
}

std::string WriteMetalComputeBlob(const std::string& source, const uint32_t threads[3])
{
    std::string blob = source;
    // The text length is not stored: it is the blob size minus these 12 bytes. They follow the
    // text without padding, so they may be unaligned.
    blob.append(reinterpret_cast<const char*>(threads), 3 * sizeof(uint32_t));
    return blob;
}
