#pragma once
// Inside the JSON serializer: class contracts (which members take part, under which keys), the running read
// or write (a session, reached by the script-side reader, node, writer and serializer objects through their
// scope), and the texts of date-times, time spans and floats.

#include "Platform/Kits/Json/JsonSerializer.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/Metadata.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zorva::Kits
{
class JsonReadSession;
class JsonWriteSession;

// Ties script-side objects (readers, nodes, writers) to the read or write that made them; closed when it ends.
class JsonScope final : public Tarvik::Object
{
    TARVIK_CLASS(JsonScope, Tarvik::Object)

public:
    JsonScope() = default;
    JsonReadSession* Reading();
    JsonWriteSession* Writing();

    JsonReadSession* m_read = nullptr;
    JsonWriteSession* m_write = nullptr;
    bool m_open = false;
};

namespace json
{
// How a class's values are written and read.
enum class Kind : uint8_t
{
    Boolean,
    Char,
    Signed,   // I1 to I8
    Unsigned, // U1 to U8
    Single,
    Double,
    String,
    Enum,
    DateTime,
    TimeSpan,
    Guid,
    Array,
    List,
    Dictionary,
    AnyObject, // System.Object
    Interface,
    Record, // a reference class read member by member
    Struct, // a value type read member by member
    Unsupported,
};
Kind KindOf(Tarvik::Class* klass);

struct Member
{
    std::string key;
    Tarvik::Class* type = nullptr;
    int32_t offset = 0; // fields: from the object start (a value type's value starts at 16)
    const Tarvik::Method* getter = nullptr;
    const Tarvik::Method* setter = nullptr;
    bool readOnly = false;
};

struct Contract
{
    std::vector<Member> members;
    // Member numbers by the hash of their key with ASCII case folded (open addressing, kNoMember where free):
    // a key finds its member in a probe or two whatever the member count.
    static constexpr uint16_t kNoMember = 0xFFFF;
    std::vector<uint16_t> index;
    // The member under that key: exact first, then ignoring ASCII case (the first such member).
    const Member* Find(std::string_view key) const;
    void BuildIndex();
};
// Built once per class and kept for the process.
const Contract& ContractOf(Tarvik::Class* klass);

// The class can be made by the reader: not abstract, no interface, with a parameterless constructor of its own.
bool CanCreate(Tarvik::Class* klass);

// "Namespace.Outer+Inner, Assembly".
std::string TypeNameOf(Tarvik::Class* klass);

// Texts of values that JSON has no kind for.
std::string FormatDateTime(Tarvik::DateTime value);
std::optional<Tarvik::DateTime> ParseDateTime(std::string_view text);
std::string FormatTimeSpan(Tarvik::TimeSpan value);
std::optional<Tarvik::TimeSpan> ParseTimeSpan(std::string_view text);
// Shortest text that reads back to the same value; NaN and the infinities as "NaN", "Infinity", "-Infinity"
// (to be written as JSON texts).
std::string FormatFloat(double value, bool single);
std::optional<double> ParseFloatWord(std::string_view text);

[[noreturn]] void ThrowSerialization(const std::string& message);
} // namespace json
} // namespace Zorva::Kits
