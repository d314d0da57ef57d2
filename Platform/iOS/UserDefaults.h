#pragma once
// Stand-in for the platform's user-defaults store: typed values by key, kept in one file and written back
// by Synchronize. Numbers keep the type code they were stored with ("i" integer, "f" float, "c" boolean),
// as the platform's number objects do. Registered defaults answer reads of keys never stored and are never
// written to the file.

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ios
{
struct DefaultsValue
{
    enum Kind
    {
        kNumber,
        kString,
    };
    Kind kind = kNumber;
    char typeCode = 'i';
    double number = 0;
    std::string text;
};

class UserDefaults
{
public:
    // Reads the store from the file now; a missing or unreadable file is an empty store.
    explicit UserDefaults(std::string path);

    // The application's store, under the host's preferences folder (created on first use).
    static UserDefaults& Standard();
    // Where Standard() keeps its file: a test or the host sets it before the first use.
    static void SetStandardPath(const std::string& path);

    void SetInteger(const std::string& key, long long value);
    void SetFloat(const std::string& key, float value);
    void SetBool(const std::string& key, bool value);
    void SetString(const std::string& key, const std::string& value);
    // False when neither the store nor the registered defaults hold the key.
    bool ValueForKey(const std::string& key, DefaultsValue& value) const;
    void RemoveObjectForKey(const std::string& key);
    // The stored keys (registered defaults are not part of it).
    std::vector<std::string> Keys() const;
    void RegisterDefaults(const std::map<std::string, DefaultsValue>& defaults);
    // Writes the store to its file; false when the file cannot be written.
    bool Synchronize();

    const std::string& GetPath() const { return m_Path; }

private:
    void Load();

    mutable std::mutex m_Mutex;
    std::string m_Path;
    std::map<std::string, DefaultsValue> m_Values;
    std::map<std::string, DefaultsValue> m_Registered;
};
} // namespace ios
