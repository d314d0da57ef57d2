/*
 * Builds script strings, converts them between UTF-8 and UTF-16, and lends or copies their text to
 * C++ code. Text coming in is measured first, then allocated, then decoded by the same decoder, so
 * the measured and written unit counts agree. Text going out is given four bytes per unit in
 * advance and converted in a single pass. The low-level converters do no bounds checks on their
 * output, so each caller must size the buffer first.
 */
#include "Tarvik/String.h"

#include "Tarvik/Array.h"
#include "Tarvik/Equality.h"
#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/Internal.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace Tarvik
{

namespace
{
std::atomic<void* (*)(std::size_t)> g_scratchAllocate{&std::malloc};
std::atomic<void (*)(void*)> g_scratchRelease{&std::free};
} // namespace

// Writes one to four bytes and returns the position after them. U+20AC, for example, becomes E2 82
// AC. Surrogate values are not filtered here; Utf16ToUtf8 replaces them before calling.
char* EncodeUtf8(char* out, uint32_t cp)
{
    if (cp < 0x80)
        *out++ = static_cast<char>(cp);
    else if (cp < 0x800)
    {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// Needs at least one byte of input and consumes at least one, so callers that loop until the end
// terminate. A byte that breaks a sequence is left unread and starts the next call: E2 82 41 gives
// U+FFFD and then the letter A.
uint32_t DecodeUtf8(const unsigned char*& in, const unsigned char* end)
{
    unsigned char b = *in++;
    if (b < 0x80)
        return b;
    int need;
    uint32_t cp;
    // These bounds are narrowed for the first continuation byte only, and the loop widens them
    // again after it.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only start overlong forms, so they fall through to the replacement, as do
    // stray continuation bytes and anything above F4.
    if (b >= 0xC2 && b <= 0xDF)
    {
        need = 1;
        cp = b & 0x1F;
    }
    else if (b >= 0xE0 && b <= 0xEF)
    {
        need = 2;
        cp = b & 0x0F;
        if (b == 0xE0)
            low = 0xA0; // no overlong forms
        else if (b == 0xED)
            high = 0x9F; // no surrogates
    }
    else if (b >= 0xF0 && b <= 0xF4)
    {
        need = 3;
        cp = b & 0x07;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    }
    else
        return kReplacementCodePoint;
    for (int i = 0; i < need; ++i)
    {
        if (in == end || *in < low || *in > high)
            return kReplacementCodePoint;
        cp = (cp << 6) | (*in++ & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return cp;
}

// Returns the bytes written and adds no terminator. A single unit takes at most three bytes and a
// surrogate pair four, so 4 * count bytes are enough.
std::size_t Utf16ToUtf8(const char16_t* units, std::size_t count, char* out)
{
    char* start = out;
    for (std::size_t i = 0; i < count; ++i)
    {
        uint32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. The extra increment below
            // skips the low surrogate already used.
            uint32_t cp = 0x10000 + ((u - 0xD800) << 10) + (static_cast<uint32_t>(units[i + 1]) - 0xDC00);
            out = EncodeUtf8(out, cp);
            ++i;
        }
        else if (u >= 0xD800 && u <= 0xDFFF)
            out = EncodeUtf8(out, kReplacementCodePoint); // a surrogate without its partner
        else
            out = EncodeUtf8(out, u);
    }
    return static_cast<std::size_t>(out - start);
}

std::size_t Utf8ToUtf16Length(const char* utf8, std::size_t byteCount)
{
    const auto* in = reinterpret_cast<const unsigned char*>(utf8);
    const auto* end = in + byteCount;
    std::size_t units = 0;
    while (in != end)
        units += DecodeUtf8(in, end) >= 0x10000 ? 2 : 1;
    return units;
}

// Writes exactly the number of units that Utf8ToUtf16Length reports for the same bytes, without a
// NUL.
void Utf8ToUtf16(const char* utf8, std::size_t byteCount, char16_t* out)
{
    const auto* in = reinterpret_cast<const unsigned char*>(utf8);
    const auto* end = in + byteCount;
    while (in != end)
    {
        uint32_t cp = DecodeUtf8(in, end);
        if (cp >= 0x10000)
        {
            cp -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
        else
            *out++ = static_cast<char16_t>(cp);
    }
}

// Null restores the default for that function alone. Change the pair only while no heap-backed
// Utf8Text is alive, because the destructor looks up the release function when it runs.
void SetScratchAllocator(void* (*allocate)(std::size_t), void (*release)(void*))
{
    g_scratchAllocate.store(allocate != nullptr ? allocate : &std::malloc);
    g_scratchRelease.store(release != nullptr ? release : &std::free);
}

Utf8Text::Utf8Text(const String* s)
{
    if (s == nullptr || s->Length() == 0)
        return;
    // 499 units need 1996 bytes, which fit the 2000-byte stack array.
    std::size_t reserve = 4 * static_cast<std::size_t>(s->Length());
    if (s->Length() > kMaxStackUnits)
    {
        m_data = static_cast<char*>(g_scratchAllocate.load()(reserve));
        if (m_data == nullptr)
            std::abort();
        m_heap = true;
    }
    m_size = Utf16ToUtf8(s->Chars(), static_cast<std::size_t>(s->Length()), m_data);
}

Utf8Text::~Utf8Text()
{
    if (m_heap)
        g_scratchRelease.load()(m_data);
}

// ---- String ----

String* String::Allocate(int32_t length)
{
    if (length < 0)
        Throw<ArgumentOutOfRangeException>("length");
    Class* klass = StaticClass();
    // The extra unit is the closing NUL: three characters take 20 + 2 * 4 = 28 bytes.
    std::size_t bytes = kCharsOffset + sizeof(char16_t) * (static_cast<std::size_t>(length) + 1);
    // Strings hold no references: the collector does not scan them.
    void* memory = GC::AllocAtomic(bytes);
    // Set before the placement new, so it is in place while the constructors run. The length is
    // assigned afterwards because the member has no initializer.
    detail::t_constructingClass = klass;
    String* s = ::new (memory) String(UninitTag{});
    detail::ObjectAccess::SetClass(s, klass);
    s->m_length = length;
    return s;
}

String* String::NewLen(const char* utf8, std::size_t byteCount)
{
    if (utf8 == nullptr)
        return nullptr;
    // Most strings are plain ASCII: one unit per byte, widened without decoding.
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8);
    std::size_t ascii = 0;
    while (ascii < byteCount && bytes[ascii] < 0x80)
        ++ascii;
    // ASCII text too long for a 32-bit length skips this branch and reaches the
    // OutOfMemoryException below.
    if (ascii == byteCount && byteCount <= 0x7FFFFFFF)
    {
        String* s = Allocate(static_cast<int32_t>(byteCount));
        char16_t* out = s->Chars();
        for (std::size_t i = 0; i < byteCount; ++i)
            out[i] = static_cast<char16_t>(bytes[i]);
        return s;
    }
    std::size_t units = Utf8ToUtf16Length(utf8, byteCount);
    if (units > 0x7FFFFFFF)
        Throw<OutOfMemoryException>();
    String* s = Allocate(static_cast<int32_t>(units));
    Utf8ToUtf16(utf8, byteCount, s->Chars());
    return s;
}

String* String::New(const char* utf8)
{
    return utf8 == nullptr ? nullptr : NewLen(utf8, std::strlen(utf8));
}

// The source is not read when length is 0, so it may be null then. A negative length raises in
// Allocate.
String* String::NewUtf16(const char16_t* units, int32_t length)
{
    String* s = Allocate(length);
    if (length > 0)
        std::memcpy(s->Chars(), units, sizeof(char16_t) * static_cast<std::size_t>(length));
    return s;
}

String* String::Empty()
{
    static String* const empty = Allocate(0); // static data: seen by the collector
    return empty;
}

char16_t String::At(int32_t index) const
{
    // As unsigned, -1 becomes 4294967295, so one comparison rejects both negative and too large
    // indexes.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(m_length))
        detail::ThrowIndexOutOfRange();
    return Chars()[index];
}

std::string String::ToUtf8() const
{
    Utf8Text text(this);
    return std::string(text.View());
}

bool String::Equals(const String* a, const String* b)
{
    // Besides saving the comparison for the same object, this makes two nulls equal.
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr || a->m_length != b->m_length)
        return false;
    // Compares the raw units, so case and different encodings of the same visible text matter.
    return std::memcmp(a->Chars(), b->Chars(), sizeof(char16_t) * static_cast<std::size_t>(a->m_length)) == 0;
}

bool String::Equals(Object* other)
{
    // A null result from the cast compares unequal, since this object is not null.
    return Equals(this, As<String>(other));
}

int32_t String::GetHashCode()
{
    // The FNV-1a hash of the units' bytes, low byte first. A unit whose high byte is zero (every ASCII one) adds
    // (h ^ low) * prime * prime: one multiplication by the prime's square instead of two in a row.
    constexpr uint32_t kPrime = 16777619u;
    // Unsigned arithmetic wraps modulo 2^32, so multiplying once by the wrapped square matches two
    // multiplications.
    constexpr uint32_t kPrimeSquared = kPrime * kPrime;
    uint32_t hash = 2166136261u;
    const char16_t* units = Chars();
    for (int32_t i = 0; i < m_length; ++i)
    {
        const auto unit = static_cast<uint32_t>(units[i]);
        if (unit < 0x100)
            hash = (hash ^ unit) * kPrimeSquared;
        else
            hash = (((hash ^ (unit & 0xFF)) * kPrime) ^ (unit >> 8)) * kPrime;
    }
    return static_cast<int32_t>(hash);
}

// A null counts as empty, so two nulls give a zero-length string, not null.
String* String::Concat(const String* a, const String* b)
{
    int32_t la = a == nullptr ? 0 : a->m_length;
    int32_t lb = b == nullptr ? 0 : b->m_length;
    if (static_cast<int64_t>(la) + lb > 0x7FFFFFFF)
        Throw<OutOfMemoryException>();
    String* s = Allocate(la + lb);
    if (la > 0)
        std::memcpy(s->Chars(), a->Chars(), sizeof(char16_t) * static_cast<std::size_t>(la));
    if (lb > 0)
        std::memcpy(s->Chars() + la, b->Chars(), sizeof(char16_t) * static_cast<std::size_t>(lb));
    return s;
}

// ---- Marshalling ----

void* MarshalAlloc(std::size_t bytes)
{
    // malloc(0) may return null; asking for one byte leaves null to mean failure.
    return std::malloc(bytes == 0 ? 1 : bytes);
}
void MarshalFree(void* block)
{
    std::free(block);
}

// The caller owns the block and releases it with MarshalFree. For the units a, NUL, b only the
// first is converted, into a block of 4 * 1 + 1 bytes.
char* StringToUtf8Alloc(const String* s)
{
    if (s == nullptr)
        return nullptr;
    std::size_t units = 0;
    while (units < static_cast<std::size_t>(s->Length()) && s->Chars()[units] != 0)
        ++units;
    auto* text = static_cast<char*>(MarshalAlloc(4 * units + 1));
    if (text == nullptr)
        std::abort();
    // The conversion runs inside the index and returns its byte count, so the terminator lands
    // right after the text.
    text[Utf16ToUtf8(s->Chars(), units, text)] = '\0';
    return text;
}

} // namespace Tarvik
