#pragma once
// The boot options: "boot.config" key=value lines merged with the process arguments, read once at
// start-up before any engine system runs, read-only afterwards (reads take no lock).
// Keys compare without regard to ASCII case; a key holds zero or more values in arrival order.
// Entries live on the plain process heap: the store exists before the memory manager is set up.

#include <cstddef>

class BootConfigData
{
public:
    BootConfigData() = default;
    ~BootConfigData();
    BootConfigData(const BootConfigData&) = delete;
    BootConfigData& operator=(const BootConfigData&) = delete;

    // Reads the whole file and parses it with the arguments. False, and the store untouched, when
    // the file cannot be opened.
    bool ReadFile(const char* path, const char* const* args, size_t argCount);
    // Formats the path printf-style and reads it into the global store.
    static bool ReadFileFormatted(const char* const* args, size_t argCount, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    // Empties the store, then merges the arguments.
    void InitFromCommandLine(const char* const* args, size_t argCount);
    // Replaces the content by the keys and values of the text, then merges the arguments.
    void Parse(const char* text, size_t length, const char* const* args, size_t argCount);
    void Parse(const char* text, const char* const* args, size_t argCount);
    // A "-name" argument starts a key (replacing its values); other arguments are its values.
    void ApplyCommandLine(const char* const* args, size_t argCount);

    // Finds or creates the key and adds a copy of value at the end of its values (none when null).
    void Append(const char* key, const char* value);
    void Append(const char* key, size_t keyLength, const char* value, size_t valueLength);
    // Finds or creates the key, drops its values, then adds value when it is not null.
    void Set(const char* key, const char* value);
    void Set(const char* key, size_t keyLength, const char* value, size_t valueLength);

    bool HasKey(const char* key) const;
    // The value at `index` of the key; null when the key is absent or has fewer values.
    const char* GetValue(const char* key, size_t index = 0) const;
    void Clear();

    // true, yes, 1, on, the empty text and null read true; false, no, 0, off read false; any
    // other text reads defaultValue.
    static bool ParseBool(const char* text, bool defaultValue);

private:
    struct ValueEntry;
    struct KeyEntry;

    KeyEntry* FindKey(const char* key, size_t keyLength) const;
    KeyEntry* FindOrCreateKey(const char* key, size_t keyLength);
    static void AddValue(KeyEntry* entry, const char* value, size_t valueLength);
    static void FreeValues(KeyEntry* entry);

    KeyEntry* m_First = nullptr;
};

BootConfigData& GetGlobalBootConfig();

// The shell's first step, before any engine system starts: "boot.config" in the bundle's "Data"
// folder merged with the arguments after argument 0 into the global store (without the file, the
// arguments alone and the warning "no boot config - using default values"), then the command-line
// flags from the full argument vector. True when the file was read.
bool ReadBootOptions(const char* bundlePath, int argc, const char* const* argv);

// A typed boot option (bool, int or const char*), declared as a static by the subsystem that owns
// it. Reading with an index takes that value of the key (0 for the first):
// - bool: the default when the key is absent; a key without a value reads true;
// - int: the default when the key or the value is absent or holds no number;
// - const char*: the default only when the key is absent; null when it lacks a value there.
template <class T> class BootConfigParameter
{
public:
    BootConfigParameter(const char* name, T defaultValue)
        : BootConfigParameter(GetGlobalBootConfig(), name, defaultValue)
    {
    }
    BootConfigParameter(const BootConfigData& config, const char* name, T defaultValue)
        : m_Config(config), m_Name(name), m_Default(defaultValue)
    {
    }

    T operator[](size_t index) const;
    T Get() const { return (*this)[0]; }

private:
    const BootConfigData& m_Config;
    const char* m_Name;
    T m_Default;
};

template <> bool BootConfigParameter<bool>::operator[](size_t index) const;
template <> int BootConfigParameter<int>::operator[](size_t index) const;
template <> const char* BootConfigParameter<const char*>::operator[](size_t index) const;
