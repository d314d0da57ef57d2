#pragma once
// Inside the JSON serializer: class contracts (which members take part, under which keys), the running read
// or write (a session, reached by the script-side reader, node, writer and serializer objects through their
// scope), and the texts of date-times, time spans, floats and quoted strings.

#include "Platform/Kits/Json/JsonSerializer.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/Metadata.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
    // The key as the writer writes it: quoted and escaped.
    std::string keyText;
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
    // The class's type name as the writer writes it after "$type": quoted and escaped.
    std::string typeNameText;
    // The member under that key: exact first, then ignoring ASCII case (the first such member).
    const Member* Find(std::string_view key) const;
    void BuildIndex();
};
// A small table per thread, slot by class address, in front of work that always gives the same answer for a
// class: no lock and no allocation on the way, and nothing to destroy when the thread ends. A class that
// shares its slot with another is worked out again.
template <class Value> struct ClassSlots
{
    static constexpr int kBits = 7;
    static constexpr std::size_t kSize = std::size_t{1} << kBits;
    struct Slot
    {
        Tarvik::Class* klass;
        Value value;
    };
    Slot slots[kSize];

    Slot& For(Tarvik::Class* klass)
    {
        const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(klass) >> 4);
        return slots[(bits * 0x9E3779B97F4A7C15ull) >> (64 - kBits)];
    }
};

// A record made once per class by `make` (a new T) and kept for the process, behind each thread's slots: a
// record once found needs no lock. It is made outside the lock, as making one may run script code; of two made
// at once, the first kept stands. Never destroyed: a static destructor may still write script objects.
template <class T, class Make> const T& KeptPerClass(Tarvik::Class* klass, Make make)
{
    thread_local ClassSlots<const T*> t_Found;
    auto& slot = t_Found.For(klass);
    if (slot.klass == klass && klass != nullptr)
        return *slot.value;
    static std::mutex& s_Mutex = *new std::mutex;
    static auto& s_Kept = *new std::unordered_map<Tarvik::Class*, const T*>;
    const T* kept = nullptr;
    {
        std::lock_guard lock(s_Mutex);
        auto it = s_Kept.find(klass);
        if (it != s_Kept.end())
            kept = it->second;
    }
    if (kept == nullptr)
    {
        const T* made = make();
        std::lock_guard lock(s_Mutex);
        auto [it, added] = s_Kept.emplace(klass, made);
        if (!added)
            delete made;
        kept = it->second;
    }
    slot = {klass, kept};
    return *kept;
}

// Built once per class and kept for the process.
const Contract& ContractOf(Tarvik::Class* klass);

// The class can be made by the reader: not abstract, no interface, with a parameterless constructor of its own.
bool CanCreate(Tarvik::Class* klass);

// "Namespace.Outer+Inner, Assembly".
std::string TypeNameOf(Tarvik::Class* klass);

// Texts of values that JSON has no kind for. The Write forms write at `at`, which has kValueTextRoom bytes, and
// give the end.
constexpr std::size_t kValueTextRoom = 256;
char* WriteDateTime(char* at, Tarvik::DateTime value);
char* WriteTimeSpan(char* at, Tarvik::TimeSpan value);
// Finite values only.
char* WriteFiniteFloat(char* at, double value, bool single);
std::string FormatDateTime(Tarvik::DateTime value);
std::optional<Tarvik::DateTime> ParseDateTime(std::string_view text);
std::string FormatTimeSpan(Tarvik::TimeSpan value);
std::optional<Tarvik::TimeSpan> ParseTimeSpan(std::string_view text);
// Shortest text that reads back to the same value; NaN and the infinities as "NaN", "Infinity", "-Infinity"
// (to be written as JSON texts).
std::string FormatFloat(double value, bool single);
std::optional<double> ParseFloatWord(std::string_view text);

// A text as a JSON string: quoted, with the control characters, the quote and the backslash escaped; UTF-16
// units are written as UTF-8 (a surrogate without its partner as U+FFFD). `at` has QuotedRoom(count) bytes.
constexpr std::size_t QuotedRoom(std::size_t count)
{
    return 2 + 6 * count;
}
char* WriteQuoted(char* at, std::string_view utf8);
char* WriteQuoted(char* at, const char16_t* units, std::size_t count);
std::string Quoted(std::string_view utf8);

[[noreturn]] void ThrowSerialization(const std::string& message);
} // namespace json
} // namespace Zorva::Kits
