#pragma once
// The string table of one locale: keys to localized strings, the locale's ISO code and the editor-asset
// flag. The player only loads, keeps and writes it; nothing looks its strings up at run time.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Threads/ReadWriteLock.h"

#include <cstdint>

// The table's key hash: xxHash32 of the key's bytes.
struct LocalizationKeyHash
{
    static constexpr uint32_t kSeed = 0x8f37154b;
    uint32_t operator()(const core::string& key) const;
};

class LocalizationAsset : public NamedObject
{
    ZORVA_DECLARE_OBJECT(LocalizationAsset, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    typedef core::hash_map<core::string, core::string, LocalizationKeyHash> StringTable;

    LocalizationAsset(MemLabelId label, ObjectCreationMode mode);

    const core::string& GetLocaleIsoCode() const { return m_LocaleIsoCode; }
    bool IsEditorAsset() const { return m_IsEditorAsset; }
    const StringTable& GetStringTable() const { return m_StringTable; }
    // False when the key is present already (its value stays).
    bool AddString(const core::string& key, const core::string& value);
    // Null when the key is absent.
    const core::string* FindString(const core::string& key) const;

private:
    core::string m_LocaleIsoCode;
    ReadWriteLock m_Lock;
    StringTable m_StringTable;
    bool m_IsEditorAsset = true;
};
