/*
 * Turns Metal shader text into function declarations by scanning tokens; function bodies are
 * skipped, not compiled. The text is first cut into tokens, then the structures of the whole text
 * are gathered, and only then are the functions walked, because their parameters need structure
 * sizes and attributes that may stand anywhere in the text. Each function found becomes one
 * declaration with its arguments, stage inputs and patch facts. A library keeps these declarations
 * in text order and makes a function object from the first one whose name matches. Input the scan
 * cannot read mostly leaves a fact out; only an `#error` line makes the parse fail.
 */
#include "Metal/MTLLibrary.h"

#include "Metal/MTLDescriptors.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace
{
// Texts come from shader data: every loop is bounded by the tokens, structure sizes by the nesting below.
constexpr int kMaxStructNesting = 16;
// Keeps size arithmetic from overflowing: a member's size is at most 2^40 bytes and its count at
// most 2^20, so their product stays within 2^60. A larger count is stored as 0, which means
// unreadable.
constexpr NSUInteger kMaxArrayCount = 1u << 20;

struct Token
{
    std::string text;
    int line;
};

bool IsIdentifierStart(char c)
{
    // The cast matters: isalpha is undefined for a negative char, which a byte above 127 can be
    // where char is signed.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentifier(const std::string& text)
{
    // Looking at the first character is enough for a token, because Lex continues a token that
    // starts with a letter or underscore only with identifier characters.
    return !text.empty() && IsIdentifierStart(text[0]);
}

// Tokens of the text without comments and preprocessor lines; false with the message of an `#error` line.
bool Lex(const std::string& source, std::vector<Token>& tokens, std::string& error)
{
    const size_t size = source.size();
    int line = 1;
    // True until the line's first token. Spaces and comments leave it set, so an indented `#`
    // still begins a directive.
    bool lineStart = true;
    for (size_t i = 0; i < size;)
    {
        const char c = source[i];
        if (c == '\n')
        {
            ++line;
            lineStart = true;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c)))
        {
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < size && source[i + 1] == '/')
        {
            // Stops on the newline without consuming it, so that the branch above counts the line
            // and sets lineStart again.
            while (i < size && source[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < size && source[i + 1] == '*')
        {
            i += 2;
            while (i + 1 < size && !(source[i] == '*' && source[i + 1] == '/'))
                line += source[i++] == '\n' ? 1 : 0;
            // An unterminated comment stops the loop at the last character, and i + 2 would pass
            // the end; the clamp makes the outer loop finish there.
            i = std::min(size, i + 2);
            continue;
        }
        if (c == '#' && lineStart)
        {
            size_t end = i;
            // A backslash takes the next character with it, so an escaped newline does not end the
            // directive and a macro of several lines is skipped whole. Conditionals are not
            // evaluated: the text in each branch of an `#if` is read, and an `#error` counts
            // wherever it stands.
            while (end < size && source[end] != '\n')
                end += source[end] == '\\' && end + 1 < size ? 2 : 1;
            std::string directive = source.substr(i + 1, end - i - 1);
            const size_t first = directive.find_first_not_of(" \t");
            // The character after the word is checked so that a longer word such as `#errors` does
            // not match. `# error` with blanks after the sign does.
            if (first != std::string::npos && directive.compare(first, 5, "error") == 0 &&
                (first + 5 == directive.size() || !IsIdentifierChar(directive[first + 5])))
            {
                error = "program_source:" + std::to_string(line) + ": error:" + directive.substr(first + 5);
                return false;
            }
            // Counts the newlines swallowed by continued lines, so later line numbers stay right.
            // The newline that ends the directive is left for the main loop.
            for (size_t at = i; at < end; ++at)
                line += source[at] == '\n' ? 1 : 0;
            i = end;
            continue;
        }
        lineStart = false;
        if (IsIdentifierStart(c) || std::isdigit(static_cast<unsigned char>(c)))
        {
            size_t end = i + 1;
            // The dot is accepted only when the token began with a digit: `1.5f` is one token,
            // while `in.color` becomes three.
            while (end < size && (IsIdentifierChar(source[end]) ||
                                  (std::isdigit(static_cast<unsigned char>(c)) && source[end] == '.')))
                ++end;
            tokens.push_back(Token{source.substr(i, end - i), line});
            i = end;
            continue;
        }
        if (c == '"' || c == '\'')
        {
            size_t end = i + 1;
            while (end < size && source[end] != c && source[end] != '\n')
                end += source[end] == '\\' ? 2 : 1;
            i = std::min(size, end + 1);
            // A literal becomes the single token "0", so brackets, semicolons or keywords inside
            // it cannot disturb the bracket matching and the searches that follow.
            tokens.push_back(Token{"0", line});
            continue;
        }
        // Only these three pairs are joined. `>>` stays two tokens, which lets SkipBalanced close
        // two nested templates one after the other.
        const std::string pair = source.substr(i, 2);
        if (pair == "[[" || pair == "]]" || pair == "::")
        {
            tokens.push_back(Token{pair, line});
            i += 2;
            continue;
        }
        tokens.push_back(Token{std::string(1, c), line});
        ++i;
    }
    return true;
}

struct TypeLayout
{
    NSUInteger size = 0; // 0: unknown
    NSUInteger align = 1;
    MTLDataType dataType = MTLDataTypeNone;
};

struct StructMember
{
    std::string typeName;
    std::string name;
    // 1 for a member that is no array; 0 when the count could not be read, which makes the whole
    // structure's size unknown.
    NSUInteger count = 1;
    std::vector<std::string> attributes;
    // patch_control_point<T>: the member stands for T's attributes, read per control point.
    bool controlPoints = false;
};

typedef std::map<std::string, std::vector<StructMember>> StructMap;

struct ScalarType
{
    const char* name;
    NSUInteger size;
    MTLDataType first; // the data type of the scalar; vectors follow it
};
// No name here is the beginning of another, so at most one entry can match a type. BuiltinLayout
// counts upward from `first`, so the enumeration must keep the vectors of 2, 3 and 4 directly
// behind their scalar.
const ScalarType kScalars[] = {
    {"float", 4, MTLDataTypeFloat}, {"half", 2, MTLDataTypeHalf},   {"int", 4, MTLDataTypeInt},
    {"uint", 4, MTLDataTypeUInt},   {"short", 2, MTLDataTypeShort}, {"ushort", 2, MTLDataTypeUShort},
    {"char", 1, MTLDataTypeChar},   {"uchar", 1, MTLDataTypeUChar}, {"bool", 1, MTLDataTypeBool},
};

NSUInteger VectorSize(NSUInteger scalar, NSUInteger count)
{
    // A vector of three takes the room of four: float3 is 16 bytes, half3 is 8.
    return scalar * (count == 3 ? 4 : count);
}

// Works the layout out from the spelling of the name: an optional `metal::`, an optional
// `packed_`, a scalar, then nothing, a vector count or a matrix shape. On false the contents of
// layout mean nothing, since `packed_float` fills it and is still refused.
bool BuiltinLayout(std::string name, TypeLayout& layout)
{
    if (name.compare(0, 7, "metal::") == 0)
        name = name.substr(7);
    bool packed = false;
    if (name.compare(0, 7, "packed_") == 0)
    {
        packed = true;
        name = name.substr(7);
    }
    if (name == "atomic_int" || name == "atomic_uint")
    {
        layout = TypeLayout{4, 4, name == "atomic_int" ? MTLDataTypeInt : MTLDataTypeUInt};
        return true;
    }
    for (const ScalarType& scalar : kScalars)
    {
        const size_t length = std::char_traits<char>::length(scalar.name);
        if (name.compare(0, length, scalar.name) != 0)
            continue;
        const std::string rest = name.substr(length);
        if (rest.empty())
        {
            layout = TypeLayout{scalar.size, scalar.size, scalar.first};
            return !packed;
        }
        if (rest.size() == 1 && rest[0] >= '2' && rest[0] <= '4')
        {
            const NSUInteger count = NSUInteger(rest[0] - '0');
            // float3 gets size 16 and alignment 16; packed_float3 gets size 12 and alignment 4.
            // Both report the same data type, the scalar's value plus 2.
            const NSUInteger size = packed ? scalar.size * count : VectorSize(scalar.size, count);
            layout = TypeLayout{size, packed ? scalar.size : size, MTLDataType(scalar.first + count - 1)};
            return true;
        }
        // Matrices of columns: floatCxR and halfCxR.
        if (!packed && rest.size() == 3 && rest[1] == 'x' && rest[0] >= '2' && rest[0] <= '4' && rest[2] >= '2' &&
            rest[2] <= '4' && (scalar.first == MTLDataTypeFloat || scalar.first == MTLDataTypeHalf))
        {
            const NSUInteger columns = NSUInteger(rest[0] - '0'), rows = NSUInteger(rest[2] - '0');
            // Each column is laid out as an unpacked vector of `rows` elements, and the matrix
            // aligns like one column. For float4x3 a column is 16 bytes and the matrix 64.
            const NSUInteger column = VectorSize(scalar.size, rows);
            const MTLDataType base = scalar.first == MTLDataTypeFloat ? MTLDataTypeFloat2x2 : MTLDataTypeHalf2x2;
            // Relies on the matrix types being consecutive, ordered by columns and then rows:
            // float4x3 is (4 - 2) * 3 + (3 - 2) = 7 places after float2x2.
            layout = TypeLayout{column * columns, column, MTLDataType(base + (columns - 2) * 3 + (rows - 2))};
            return true;
        }
    }
    return false;
}

// Structure layouts, each worked out once: a text may nest structures deeply or name one inside itself.
class StructLayouts
{
public:
    // Keeps a reference, so the map must outlive this object, and it must be complete before the
    // first question because answers are remembered.
    explicit StructLayouts(const StructMap& structs) : m_Structs(structs) {}

    // Answers size 0 for a name that is neither built in nor a known structure. Built-in names are
    // tried first, so a structure with the same name is not consulted.
    TypeLayout Of(const std::string& name)
    {
        TypeLayout layout;
        if (BuiltinLayout(name, layout))
            return layout;
        const auto done = m_Done.find(name);
        if (done != m_Done.end())
            return done->second;
        const auto found = m_Structs.find(name);
        // Bounds the recursion. The structure beyond the limit is not remembered here, but those
        // enclosing it see a part of size 0 and are stored as unknown.
        if (found == m_Structs.end() || m_Nesting >= kMaxStructNesting)
            return TypeLayout{};
        m_Done[name] = TypeLayout{}; // a structure inside itself has no size
        ++m_Nesting;
        layout = TypeLayout{0, 1, MTLDataTypeStruct};
        for (const StructMember& member : found->second)
        {
            const TypeLayout part = Of(member.typeName);
            // One member of unknown size makes the whole structure unknown, since the offsets
            // after it cannot be worked out. The loop is left with break, not return, so that the
            // nesting count is restored and the result is stored.
            if (part.size == 0 || member.count == 0 || part.size * member.count > kMaxStructBytes)
            {
                layout = TypeLayout{0, 1, MTLDataTypeStruct};
                break;
            }
            // Rounds the running size up to the member's alignment, then adds the member. For
            // `float a; float3 b;` b starts at (4 + 15) / 16 * 16 = 16 and the size becomes 32;
            // with packed_float3 it starts at 4 and the size is 16.
            layout.size = (layout.size + part.align - 1) / part.align * part.align + part.size * member.count;
            layout.align = std::max(layout.align, part.align);
        }
        // Pads the end so that array elements stay aligned: `float3 p; float w;` gives 20, rounded
        // up to 32. A failed or empty structure stays at 0, which reads as unknown.
        layout.size = (layout.size + layout.align - 1) / layout.align * layout.align;
        if (layout.size > kMaxStructBytes)
            layout.size = 0;
        --m_Nesting;
        m_Done[name] = layout;
        return layout;
    }

private:
    static constexpr NSUInteger kMaxStructBytes = NSUInteger(1) << 40;
    const StructMap& m_Structs;
    std::map<std::string, TypeLayout> m_Done;
    int m_Nesting = 0;
};

// Reads `[[ ... ]]` at `at` into attribute texts ("buffer(1)", "patch(quad,4)"); at moves past it.
void ReadAttributes(const std::vector<Token>& tokens, size_t& at, size_t end, std::vector<std::string>& attributes)
{
    // Takes several bracket pairs in a row. One pair may hold several attributes: `[[position,
    // invariant]]` gives two texts. The tokens are joined without blanks, which is the form that
    // AttributeNumber and ReadPatch compare against.
    while (at < end && tokens[at].text == "[[")
    {
        ++at;
        std::string text;
        while (at < end && tokens[at].text != "]]")
        {
            if (tokens[at].text == ",")
            {
                // A comma inside parentheses belongs to one attribute ("patch(quad, 4)").
                const bool open = std::count(text.begin(), text.end(), '(') > std::count(text.begin(), text.end(), ')');
                if (!open)
                {
                    attributes.push_back(text);
                    text.clear();
                    ++at;
                    continue;
                }
            }
            text += tokens[at++].text;
        }
        if (!text.empty())
            attributes.push_back(text);
        // Steps over `]]`; when that is missing, at already equals end and must not go past it.
        if (at < end)
            ++at;
    }
}

// The number in "name(n)" or false.
bool AttributeNumber(const std::string& attribute, const char* name, NSUInteger& number)
{
    const std::string prefix = std::string(name) + "(";
    // The prefix is compared first, so back() is never reached with an empty attribute.
    if (attribute.compare(0, prefix.size(), prefix) != 0 || attribute.back() != ')')
        return false;
    const std::string digits = attribute.substr(prefix.size(), attribute.size() - prefix.size() - 1);
    // At most six digits, so stoul cannot go out of range. A name in place of the number, as in
    // `buffer(kIndex)`, answers false and leaves number unchanged, and the parameter is then not
    // recorded under that attribute.
    if (digits.empty() || digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), ::isdigit))
        return false;
    number = std::stoul(digits);
    return true;
}

// at must stand on the opening token. The result is the index just past its matching close, or the
// token count when it is never closed. It is always greater than at, so callers may subtract 1 and
// still move forward.
size_t SkipBalanced(const std::vector<Token>& tokens, size_t at, const char* open, const char* close)
{
    int depth = 0;
    for (; at < tokens.size(); ++at)
    {
        if (tokens[at].text == open)
            ++depth;
        else if (tokens[at].text == close && --depth == 0)
            return at + 1;
    }
    return tokens.size();
}

void ReadStructs(const std::vector<Token>& tokens, StructMap& structs)
{
    // Only definitions match; a forward declaration or a use such as `struct Light l` has no `{`
    // in third place.
    for (size_t at = 0; at + 2 < tokens.size(); ++at)
    {
        if (tokens[at].text != "struct" || !IsIdentifier(tokens[at + 1].text) || tokens[at + 2].text != "{")
            continue;
        std::vector<StructMember> members;
        const size_t end = SkipBalanced(tokens, at + 2, "{", "}");
        size_t member = at + 3;
        while (member + 1 < end)
        {
            size_t stop = member;
            // Ends at the semicolon or, for a last member without one, at the structure's closing
            // brace.
            while (stop + 1 < end && tokens[stop].text != ";")
                ++stop;
            // [type...] name [ '[' count ']' ] [[attributes]]
            std::vector<std::string> words;
            StructMember record;
            for (size_t i = member; i < stop; ++i)
            {
                const std::string& text = tokens[i].text;
                if (text == "[[")
                {
                    ReadAttributes(tokens, i, stop, record.attributes);
                    // ReadAttributes leaves i on the token after the brackets; stepping back makes
                    // up for the loop's own increment.
                    --i;
                }
                else if (text == "[" && i + 2 < stop && tokens[i + 2].text == "]")
                {
                    // A count the layer cannot read leaves the structure without a size.
                    const std::string& digits = tokens[i + 1].text;
                    record.count = 0;
                    if (!digits.empty() && digits.size() <= 9 && std::all_of(digits.begin(), digits.end(), ::isdigit))
                        record.count = std::stoul(digits);
                    if (record.count > kMaxArrayCount)
                        record.count = 0;
                    i += 2;
                }
                else if (IsIdentifier(text) && text != "const")
                    words.push_back(text);
                else if (text == "::" && !words.empty() && i + 1 < stop)
                    words.back() += "::" + tokens[++i].text;
            }
            if (words.size() >= 2)
            {
                record.name = words.back();
                // The type is the word just before the name. In `patch_control_point<Point>
                // points` the angle brackets are dropped, so the words are patch_control_point,
                // Point and points: the type is Point, and the first word sets controlPoints.
                record.typeName = words[words.size() - 2];
                record.controlPoints = words.front() == "patch_control_point";
                members.push_back(record);
            }
            member = stop + 1;
        }
        // When a name is defined twice, the later definition replaces the earlier one.
        structs[tokens[at + 1].text] = members;
        // Continues after the closing brace, so a structure nested in this body gets no entry of
        // its own.
        at = end - 1;
    }
}

// One parameter of a function: its tokens [begin, end).
void ReadParameter(const std::vector<Token>& tokens, size_t begin, size_t end, const StructMap& structs,
                   StructLayouts& layouts, MTLFunctionDeclaration& function)
{
    std::vector<std::string> attributes;
    std::vector<std::string> words;
    std::string templateText;
    bool pointer = false, reference = false;
    for (size_t i = begin; i < end; ++i)
    {
        const std::string& text = tokens[i].text;
        if (text == "[[")
        {
            ReadAttributes(tokens, i, end, attributes);
            --i;
        }
        else if (text == "<")
        {
            const size_t close = SkipBalanced(tokens, i, "<", ">");
            // The template text is kept apart from the words, so it cannot be taken for the type
            // or the name. `texture2d<float, access::write>` gives "float , access :: write ". The
            // close may lie beyond this parameter if a bracket is unbalanced, hence the test
            // against end.
            for (size_t t = i + 1; t + 1 < close && t < end; ++t)
                templateText += tokens[t].text + " ";
            i = close - 1;
        }
        else if (text == "*")
            pointer = true;
        else if (text == "&")
            reference = true;
        else if (IsIdentifier(text))
            words.push_back(text);
    }
    // A type without a name, `void` or an empty range is no parameter to record.
    if (words.size() < 2)
        return;
    const std::string name = words.back();
    words.pop_back();
    bool deviceSpace = false, constant = false;
    std::string typeName;
    // The last word that is not an address space or qualifier is the type. For `constant Uniforms&
    // u [[buffer(1)]]` the words left are constant and Uniforms, giving a read-only argument of
    // type Uniforms.
    for (const std::string& word : words)
    {
        if (word == "device")
            deviceSpace = true;
        else if (word == "const" || word == "constant")
            constant = true;
        else if (word != "thread" && word != "threadgroup" && word != "metal")
            typeName = word;
    }
    // Attributes decide what is recorded. One that is not handled below, such as `position`, adds
    // nothing to the function.
    for (const std::string& attribute : attributes)
    {
        NSUInteger index = 0;
        MTLArgumentDeclaration argument;
        argument.name = name;
        argument.typeName = typeName;
        if (AttributeNumber(attribute, "buffer", index))
        {
            argument.kind = MTLArgumentDeclaration::kBuffer;
            argument.index = index;
            argument.writable = deviceSpace && !constant;
            // Only a reference promises exactly one object. A pointer may lead to any number of
            // them, so its size is given as 0, as it is for a type whose layout is unknown.
            argument.dataSize = reference && !pointer ? layouts.Of(typeName).size : 0;
            function.arguments.push_back(argument);
        }
        else if (AttributeNumber(attribute, "texture", index))
        {
            argument.kind = MTLArgumentDeclaration::kTexture;
            argument.index = index;
            // Finding "write" also covers `access::read_write`.
            argument.writable = templateText.find("write") != std::string::npos;
            function.arguments.push_back(argument);
        }
        else if (AttributeNumber(attribute, "sampler", index))
        {
            argument.kind = MTLArgumentDeclaration::kSampler;
            argument.index = index;
            function.arguments.push_back(argument);
        }
        else if (attribute == "stage_in")
        {
            function.hasStageInput = true;
            // Control points of a patch are declared as patch_control_point<T>.
            std::string inputType = typeName;
            const bool controlPoints = typeName == "patch_control_point";
            // The template text is "Point " for `patch_control_point<Point>`; cutting at the first
            // blank leaves the structure's name.
            if (controlPoints)
                inputType = templateText.substr(0, templateText.find(' '));
            const auto found = structs.find(inputType);
            // With an unknown structure, hasStageInput stays true while stageInputs gets nothing.
            if (found == structs.end())
                continue;
            // Adds the members that carry `attribute(n)`; others, such as one marked `position`,
            // are passed over.
            const auto addInputs = [&](const std::vector<StructMember>& members, bool perControlPoint)
            {
                for (const StructMember& member : members)
                    for (const std::string& memberAttribute : member.attributes)
                    {
                        NSUInteger attributeIndex = 0;
                        if (AttributeNumber(memberAttribute, "attribute", attributeIndex))
                            function.stageInputs.push_back(MTLStageInputDeclaration{
                                member.name, attributeIndex, layouts.Of(member.typeName).dataType, perControlPoint});
                    }
            };
            addInputs(found->second, controlPoints);
            // A patch structure may mix its own attributes with a control point member. Its own
            // are already listed as per patch; those of the control point's structure follow here
            // as per control point.
            for (const StructMember& member : found->second)
                if (member.controlPoints)
                {
                    const auto points = structs.find(member.typeName);
                    if (points != structs.end())
                        addInputs(points->second, true);
                }
        }
    }
}

void ReadPatch(const std::string& attribute, MTLFunctionDeclaration& function)
{
    if (attribute.compare(0, 6, "patch(") != 0)
        return;
    const size_t comma = attribute.find(',');
    // For "patch(quad,4)" the comma is at 10, so four characters from 6 give "quad". Without a
    // comma the closing parenthesis is the end instead.
    const std::string kind = attribute.substr(6, (comma == std::string::npos ? attribute.size() - 1 : comma) - 6);
    function.patchType = kind == "quad"       ? MTLPatchTypeQuad
                         : kind == "triangle" ? MTLPatchTypeTriangle
                                              : MTLPatchTypeNone;
    NSUInteger count = 0;
    // Puts "n(" before the rest, so "4)" becomes "n(4)" and AttributeNumber can check and read it.
    // A count that is missing or unreadable leaves the declaration's own default.
    if (comma != std::string::npos && AttributeNumber("n(" + attribute.substr(comma + 1), "n", count))
        function.patchControlPointCount = count;
}
} // namespace

// Appends to functions in text order. On false, error is set and functions is untouched, because
// lexing ends before the first declaration is added.
bool MTLParseLibrarySource(const std::string& source, std::vector<MTLFunctionDeclaration>& functions,
                           std::string& error)
{
    std::vector<Token> tokens;
    if (!Lex(source, tokens, error))
        return false;
    StructMap structs;
    ReadStructs(tokens, structs);
    // Must come after ReadStructs. One object serves the whole text, so a structure shared by many
    // functions is laid out once.
    StructLayouts layouts(structs);
    for (size_t at = 0; at < tokens.size(); ++at)
    {
        const std::string& qualifier = tokens[at].text;
        if (qualifier != "vertex" && qualifier != "fragment" && qualifier != "kernel")
            continue;
        // After a dot or `::` the word is a member or scoped name, as in `in.vertex`, and starts
        // no function.
        if (at > 0 && (tokens[at - 1].text == "." || tokens[at - 1].text == "::" || tokens[at - 1].text == "->"))
            continue;
        // qualifier, return type words (with templates), name, '('.
        size_t open = at + 1;
        while (open < tokens.size() && tokens[open].text != "(")
        {
            const std::string& text = tokens[open].text;
            if (text == "<")
                open = SkipBalanced(tokens, open, "<", ">");
            else if (IsIdentifier(text) || text == "::")
                ++open;
            else
                break;
        }
        // At least a return type and a name must stand between qualifier and parenthesis. In
        // `vertex float4 main0(` the parenthesis is three tokens after the qualifier, the least
        // accepted.
        if (open >= tokens.size() || tokens[open].text != "(" || open < at + 3 || !IsIdentifier(tokens[open - 1].text))
            continue;
        MTLFunctionDeclaration function;
        function.name = tokens[open - 1].text;
        function.functionType = qualifier == "vertex"     ? MTLFunctionTypeVertex
                                : qualifier == "fragment" ? MTLFunctionTypeFragment
                                                          : MTLFunctionTypeKernel;
        // A function attribute before the qualifier: [[patch(quad, 4)]].
        if (at > 0 && tokens[at - 1].text == "]]")
        {
            // Walks back to the nearest `[[`, so only the bracket pair directly before the
            // qualifier is read.
            size_t start = at - 1;
            while (start > 0 && tokens[start].text != "[[")
                --start;
            std::vector<std::string> attributes;
            size_t cursor = start;
            ReadAttributes(tokens, cursor, at, attributes);
            for (const std::string& attribute : attributes)
                ReadPatch(attribute, function);
        }
        const size_t close = SkipBalanced(tokens, open, "(", ")");
        size_t parameter = open + 1;
        int depth = 0;
        // Splits the list at commas of depth 0, so the comma in `texture2d<float, access::read>`
        // does not split. close is one past the `)`, so i + 1 == close is that parenthesis itself
        // and ends the last parameter. An empty list gives an empty range, which ReadParameter
        // ignores.
        for (size_t i = open + 1; i + 1 <= close && i < tokens.size(); ++i)
        {
            const std::string& text = tokens[i].text;
            if (text == "(" || text == "<" || text == "[[" || text == "[")
                ++depth;
            else if (text == ")" || text == ">" || text == "]]" || text == "]")
                --depth;
            if ((text == "," && depth == 0) || i + 1 == close)
            {
                ReadParameter(tokens, parameter, i, structs, layouts, function);
                parameter = i + 1;
            }
        }
        functions.push_back(function);
        // Jumps over the body so that nothing in it is taken for a function; the minus 1 allows
        // for the loop's increment. A declaration without a body has already been added like any
        // other.
        at = close < tokens.size() && tokens[close].text == "{" ? SkipBalanced(tokens, close, "{", "}") - 1 : close;
    }
    return true;
}

// Functions and libraries.

const ObjCClass& MTLFunction::Class()
{
    static const ObjCClass s_Class("MTLFunction", nullptr, {"setLabel:"});
    return s_Class;
}

MTLFunction::MTLFunction(MTLDevice* device, MTLFunctionDeclaration declaration)
    : NSObject(Class()), m_Device(device), m_Declaration(std::move(declaration))
{
}

// Answers only for a vertex function without a patch. Other functions with a stage input are
// covered by stageInputAttributes, so at most one of the two lists has entries, and a fragment
// function gets neither.
std::vector<MTLVertexAttribute> MTLFunction::vertexAttributes() const
{
    std::vector<MTLVertexAttribute> attributes;
    if (functionType() != MTLFunctionTypeVertex || patchType() != MTLPatchTypeNone)
        return attributes;
    for (const MTLStageInputDeclaration& input : m_Declaration.stageInputs)
        attributes.push_back(MTLVertexAttribute(input, false));
    return attributes;
}

std::vector<MTLAttribute> MTLFunction::stageInputAttributes() const
{
    std::vector<MTLAttribute> attributes;
    // Post-tessellation vertex functions and kernels read a stage input described this way.
    if (functionType() == MTLFunctionTypeFragment ||
        (functionType() == MTLFunctionTypeVertex && patchType() == MTLPatchTypeNone))
        return attributes;
    for (const MTLStageInputDeclaration& input : m_Declaration.stageInputs)
        attributes.push_back(MTLAttribute(input, patchType() != MTLPatchTypeNone));
    return attributes;
}

// Kind and index are matched together, because buffer 0 and texture 0 are different arguments. The
// pointer leads into this function's own declaration and is valid only as long as the function is.
const MTLArgumentDeclaration* MTLFunction::FindArgument(MTLArgumentDeclaration::Kind kind, NSUInteger index) const
{
    for (const MTLArgumentDeclaration& argument : m_Declaration.arguments)
        if (argument.kind == kind && argument.index == index)
            return &argument;
    return nullptr;
}

const ObjCClass& MTLLibrary::Class()
{
    static const ObjCClass s_Class("MTLLibrary", nullptr, {"setLabel:", "newFunctionWithName:"});
    return s_Class;
}

MTLLibrary::MTLLibrary(MTLDevice* device, std::vector<MTLFunctionDeclaration> functions,
                       const MTLCompileOptions* options)
    : NSObject(Class()), m_Device(device), m_Functions(std::move(functions))
{
    // Without options the two members keep the defaults of their declaration.
    if (options != nullptr)
    {
        m_FastMath = options->fastMathEnabled();
        m_LanguageVersion = options->languageVersion();
    }
}

// Makes a new object on each call, even for the same name, and the caller owns it. The first
// declaration with the name wins; nil means there is none.
MTLFunction* MTLLibrary::newFunctionWithName(const std::string& name)
{
    Message("newFunctionWithName:", {name});
    for (const MTLFunctionDeclaration& function : m_Functions)
        if (function.name == name)
            return new MTLFunction(device(), function);
    return nullptr;
}

// Names come in text order and are not made unique: a function both declared and defined in the
// text appears twice.
std::vector<std::string> MTLLibrary::functionNames() const
{
    std::vector<std::string> names;
    for (const MTLFunctionDeclaration& function : m_Functions)
        names.push_back(function.name);
    return names;
}
