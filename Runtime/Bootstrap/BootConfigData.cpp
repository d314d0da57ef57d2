/*
 * Builds a list of keys, each with an ordered list of values, from "key=value" text and
 * command-line arguments, and reads typed parameters out of it. ReadBootOptions drives the start:
 * it tries the boot file, whose parsing ends by applying the arguments, and falls back to the
 * arguments alone if the file cannot be read. An option on the command line replaces the file's
 * values for that key, while plain arguments append to the current key. A key may exist without
 * any value, and the typed readers treat that differently from a missing key.
 */
#include "Runtime/Bootstrap/BootConfigData.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Header and text share one allocation. The single declared character already pays for the
// terminator, so sizeof plus the text length is enough.
struct BootConfigData::ValueEntry
{
    ValueEntry* next;
    char text[1];
};

struct BootConfigData::KeyEntry
{
    KeyEntry* next;
    // Null for a key without values; HasKey still reports such a key, while GetValue returns null.
    ValueEntry* values;
    char key[1];
};

namespace
{
inline bool IsWhitespace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// NUL and every whitespace but space and tab end a line.
inline bool IsEndOfLine(unsigned char c)
{
    return c == 0 || (IsWhitespace(c) && c != ' ' && c != '\t');
}

inline bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t';
}

// The file is read into a stack buffer when it is this small.
constexpr size_t kStackReadSize = 1998;
} // namespace

BootConfigData::~BootConfigData()
{
    Clear();
}

BootConfigData& GetGlobalBootConfig()
{
    // Constructed on the first call, so it can be used whatever the order of static
    // initialisation.
    static BootConfigData s_Config;
    return s_Config;
}

BootConfigData::KeyEntry* BootConfigData::FindKey(const char* key, size_t keyLength) const
{
    for (KeyEntry* entry = m_First; entry != nullptr; entry = entry->next)
    {
        // The key need not be terminated, so the stored one must also end at the same length:
        // "gfx" matches the first three characters of "gfx-api" but is rejected at the '-'. The
        // terminator is checked second because only a match proves that the stored key is long
        // enough to be indexed there.
        if (StrNICmp(entry->key, key, keyLength) == 0 && entry->key[keyLength] == 0)
            return entry;
    }
    return nullptr;
}

BootConfigData::KeyEntry* BootConfigData::FindOrCreateKey(const char* key, size_t keyLength)
{
    // Points at the link to fill rather than at an entry, so that after a failed search it is the
    // end of the list. Keys thus keep the order of their first appearance.
    KeyEntry** link = &m_First;
    for (; *link != nullptr; link = &(*link)->next)
    {
        KeyEntry* entry = *link;
        if (StrNICmp(entry->key, key, keyLength) == 0 && entry->key[keyLength] == 0)
            return entry;
    }
    KeyEntry* entry = static_cast<KeyEntry*>(std::malloc(sizeof(KeyEntry) + keyLength));
    if (entry == nullptr)
        return nullptr;
    entry->next = nullptr;
    entry->values = nullptr;
    std::memcpy(entry->key, key, keyLength);
    entry->key[keyLength] = 0;
    *link = entry;
    return entry;
}

void BootConfigData::AddValue(KeyEntry* entry, const char* value, size_t valueLength)
{
    ValueEntry* added = static_cast<ValueEntry*>(std::malloc(sizeof(ValueEntry) + valueLength));
    // If memory runs out the value is dropped, but the key remains.
    if (added == nullptr)
        return;
    added->next = nullptr;
    std::memcpy(added->text, value, valueLength);
    added->text[valueLength] = 0;
    ValueEntry** link = &entry->values;
    // Appends at the tail, because GetValue's index counts values in the order they were added.
    while (*link != nullptr)
        link = &(*link)->next;
    *link = added;
}

void BootConfigData::FreeValues(KeyEntry* entry)
{
    for (ValueEntry* value = entry->values; value != nullptr;)
    {
        // Read before the entry is freed, as the link lies inside the freed block.
        ValueEntry* next = value->next;
        std::free(value);
        value = next;
    }
    entry->values = nullptr;
}

void BootConfigData::Append(const char* key, size_t keyLength, const char* value, size_t valueLength)
{
    if (key == nullptr)
        return;
    KeyEntry* entry = FindOrCreateKey(key, keyLength);
    // A null value only makes sure that the key exists; a value of length 0 is stored as an empty
    // string.
    if (entry != nullptr && value != nullptr)
        AddValue(entry, value, valueLength);
}

void BootConfigData::Append(const char* key, const char* value)
{
    if (key == nullptr)
        return;
    Append(key, std::strlen(key), value, value != nullptr ? std::strlen(value) : 0);
}

void BootConfigData::Set(const char* key, size_t keyLength, const char* value, size_t valueLength)
{
    if (key == nullptr)
        return;
    KeyEntry* entry = FindOrCreateKey(key, keyLength);
    if (entry == nullptr)
        return;
    // The old values go before the new one is copied, so `value` must not point into text that
    // GetValue returned for this key.
    FreeValues(entry);
    if (value != nullptr)
        AddValue(entry, value, valueLength);
}

void BootConfigData::Set(const char* key, const char* value)
{
    if (key == nullptr)
        return;
    Set(key, std::strlen(key), value, value != nullptr ? std::strlen(value) : 0);
}

bool BootConfigData::HasKey(const char* key) const
{
    return key != nullptr && FindKey(key, std::strlen(key)) != nullptr;
}

// Returns null for a missing key, a key without values or an index past the last value. The text
// belongs to the config and lasts until the key is set again or the config is cleared or parsed
// anew.
const char* BootConfigData::GetValue(const char* key, size_t index) const
{
    if (key == nullptr)
        return nullptr;
    const KeyEntry* entry = FindKey(key, std::strlen(key));
    if (entry == nullptr)
        return nullptr;
    const ValueEntry* value = entry->values;
    for (; value != nullptr && index > 0; --index)
        value = value->next;
    return value != nullptr ? value->text : nullptr;
}

void BootConfigData::Clear()
{
    for (KeyEntry* entry = m_First; entry != nullptr;)
    {
        KeyEntry* next = entry->next;
        FreeValues(entry);
        std::free(entry);
        entry = next;
    }
    m_First = nullptr;
}

void BootConfigData::Parse(const char* text, const char* const* args, size_t argCount)
{
    Parse(text, text != nullptr ? std::strlen(text) : 0, args, argCount);
}

void BootConfigData::Parse(const char* text, size_t length, const char* const* args, size_t argCount)
{
    Clear();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    // Null text gives an empty range whatever the length, so only the arguments take effect.
    const unsigned char* end = p + (text != nullptr ? length : 0);
    while (p < end)
    {
        // Line ends count as whitespace here, so blank lines and indentation disappear together.
        while (p < end && IsWhitespace(*p))
            ++p;
        if (p == end)
            break;

        const unsigned char* key = p;
        // Stops at the first '=', so "a=b=c" gives the key "a" and the value "b=c". Likewise "wait
        // = 5 " gives "wait" and "5" once the blanks are trimmed.
        while (p < end && *p != '=' && !IsEndOfLine(*p))
            ++p;
        const unsigned char* keyEnd = p;
        while (keyEnd > key && IsBlank(keyEnd[-1]))
            --keyEnd;
        const char* keyText = reinterpret_cast<const char*>(key);
        const size_t keyLength = static_cast<size_t>(keyEnd - key);

        if (p < end && *p == '=')
        {
            ++p;
            // Skips spaces and tabs only. Skipping line ends as well would make a line "key=" take
            // the following line as its value.
            while (p < end && IsBlank(*p))
                ++p;
            const unsigned char* value = p;
            while (p < end && !IsEndOfLine(*p))
                ++p;
            const unsigned char* valueEnd = p;
            while (valueEnd > value && IsBlank(valueEnd[-1]))
                --valueEnd;
            Append(keyText, keyLength, reinterpret_cast<const char*>(value), static_cast<size_t>(valueEnd - value));
        }
        else if (keyLength > 0)
        {
            // A line without '=' is a key without a value, as a last line and the command line give.
            Append(keyText, keyLength, nullptr, 0);
        }
        // Steps over the line end, or over a NUL, which the whitespace loop would not pass. Of a
        // "\r\n" pair this takes the first half and the next round skips the second.
        if (p < end)
            ++p;
    }
    // Comes last, so that options override what the text has set.
    ApplyCommandLine(args, argCount);
}

void BootConfigData::ApplyCommandLine(const char* const* args, size_t argCount)
{
    if (args == nullptr)
        return;
    // Arguments that come before the first option are collected under this starting key.
    const char* currentKey = "";
    for (size_t i = 0; i < argCount; ++i)
    {
        const char* arg = args[i];
        if (IsCommandLineOption(arg))
        {
            currentKey = arg + 1;
            // Clears the values from the file or from an earlier use of the option. With "-scale 2
            // 3" read as an option and two arguments, the key "scale" ends up holding "2" and "3".
            Set(currentKey, nullptr);
        }
        else
        {
            Append(currentKey, arg);
        }
    }
}

void BootConfigData::InitFromCommandLine(const char* const* args, size_t argCount)
{
    Clear();
    ApplyCommandLine(args, argCount);
}

bool BootConfigData::ReadFile(const char* path, const char* const* args, size_t argCount)
{
    FILE* file = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr)
        return false;

    // Small files stay on the stack; a longer one moves to a temporary block that grows as it reads
    // (allowed to fail: a file too large to hold reads as unreadable).
    char stackBuffer[kStackReadSize + 1];
    char* buffer = stackBuffer;
    // Leaves out the byte reserved for the terminator; each buffer is allocated one byte larger
    // than its capacity.
    size_t capacity = kStackReadSize;
    size_t size = 0;
    bool ok = true;
    for (;;)
    {
        size += std::fread(buffer + size, 1, capacity - size, file);
        // A short read means the end of the file or an error. A file of exactly 1998 bytes fills
        // the buffer, so it grows once more before a read of 0 bytes ends the loop.
        if (size < capacity)
        {
            // A read error (the path names a folder, say) is no file to read, not an empty one.
            ok = std::ferror(file) == 0;
            break;
        }
        // Doubling gives capacities of 1998, 3996, 7992 and so on, so long files need few
        // reallocations.
        const size_t grown = capacity * 2;
        char* larger = static_cast<char*>(
            buffer == stackBuffer ? AllocateWithLabel(grown + 1, 16, kMemTempAlloc, 1, __FILE__, __LINE__)
                                  : ReallocateWithLabel(buffer, grown + 1, 16, kMemTempAlloc, 1, __FILE__, __LINE__));
        // `buffer` keeps its old value here, so the common exit below still releases an earlier
        // temporary block.
        if (larger == nullptr)
        {
            ok = false;
            break;
        }
        // The stack buffer cannot be reallocated, so the first growth copies its contents by hand.
        if (buffer == stackBuffer)
            std::memcpy(larger, stackBuffer, size);
        buffer = larger;
        capacity = grown;
    }
    std::fclose(file);

    // On failure Parse is not called, and the config keeps its previous contents.
    if (ok)
    {
        buffer[size] = 0;
        Parse(buffer, size, args, argCount);
    }
    if (buffer != stackBuffer)
        FreeWithLabel(buffer, kMemTempAlloc);
    return ok;
}

// Formats the path, then reads the file into the global config.
bool BootConfigData::ReadFileFormatted(const char* const* args, size_t argCount, const char* format, ...)
{
    va_list measure;
    va_start(measure, format);
    // The first pass only measures. It uses up its argument list, so the second pass starts a new
    // one.
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length < 0)
        return false;

    char stackPath[1024];
    char* path = stackPath;
    // The length excludes the terminator: 1023 characters still fit on the stack, 1024 go to the
    // heap.
    if (static_cast<size_t>(length) >= sizeof(stackPath))
        path = static_cast<char*>(ZORVA_MALLOC(kMemTempAlloc, static_cast<size_t>(length) + 1));
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(path, static_cast<size_t>(length) + 1, format, arguments);
    va_end(arguments);

    const bool result = GetGlobalBootConfig().ReadFile(path, args, argCount);
    if (path != stackPath)
        FreeWithLabel(path, kMemTempAlloc);
    return result;
}

bool ReadBootOptions(const char* bundlePath, int argc, const char* const* argv)
{
    // The first argument is the program's own name, so it is skipped and a count of 1 means that
    // there are none.
    const bool hasArguments = argv != nullptr && argc > 1;
    const char* const* args = hasArguments ? argv + 1 : nullptr;
    const size_t argCount = hasArguments ? static_cast<size_t>(argc - 1) : 0;
    // Without a bundle there is no file to look for; the arguments still count.
    const bool read = bundlePath != nullptr &&
                      BootConfigData::ReadFileFormatted(args, argCount, "%s/%s/%s", bundlePath, "Data", "boot.config");
    if (!read)
    {
        WarningString("no boot config - using default values");
        GetGlobalBootConfig().InitFromCommandLine(args, argCount);
    }
    SetupCommandLine(argc, argv);
    return read;
}

bool BootConfigData::ParseBool(const char* text, bool defaultValue)
{
    // Missing or empty text counts as true, so that naming an option without a value switches it
    // on. The default applies only to words found in neither list.
    if (text == nullptr || text[0] == 0)
        return true;
    static const char* const kTrue[] = {"true", "yes", "1", "on"};
    static const char* const kFalse[] = {"false", "no", "0", "off"};
    for (const char* word : kTrue)
    {
        if (StrICmp(text, word) == 0)
            return true;
    }
    for (const char* word : kFalse)
    {
        if (StrICmp(text, word) == 0)
            return false;
    }
    return defaultValue;
}

template <> bool BootConfigParameter<bool>::operator[](size_t index) const
{
    // Separates a missing key, which yields the default, from a key without a value, which
    // ParseBool turns into true. An index past the last value of an existing key also gives true.
    if (!m_Config.HasKey(m_Name))
        return m_Default;
    return BootConfigData::ParseBool(m_Config.GetValue(m_Name, index), m_Default);
}

template <> int BootConfigParameter<int>::operator[](size_t index) const
{
    // Read as "%d" would: leading whitespace, an optional sign, then decimal digits. Values beyond
    // the 32-bit range stop at its ends.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(m_Config.GetValue(m_Name, index));
    // Unlike the bool reader, a key that is present without a value gives the default here.
    if (p == nullptr)
        return m_Default;
    while (IsWhitespace(*p))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (!(*p >= '0' && *p <= '9'))
        return m_Default;
    long long magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        // Once the magnitude exceeds 2147483648, further digits are read but ignored. It can
        // therefore reach at most 21474836489, which fits a long long however long the text is.
        if (magnitude <= 0x80000000LL)
            magnitude = magnitude * 10 + (*p - '0');
    }
    const long long value = negative ? -magnitude : magnitude;
    // "99999999999" stops growing at 9999999999 and is returned as INT_MAX; with a minus sign it
    // becomes INT_MIN.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

template <> const char* BootConfigParameter<const char*>::operator[](size_t index) const
{
    if (!m_Config.HasKey(m_Name))
        return m_Default;
    // Returns null, not the default, when the key exists but has no value at this index.
    return m_Config.GetValue(m_Name, index);
}
