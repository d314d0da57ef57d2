/*
 * Keeps localized strings in a hash map and converts it to a list of pairs and back when the asset
 * is serialized. AddString and the reading pass both go through insert, so the first value stored
 * for a key wins on either path.
 */
#include "Modules/Localization/LocalizationAsset.h"

#include "Runtime/Serialize/SerializeTransfer.h"

#include <utility>
#include <vector>
#include <xxhash.h>

ZORVA_IMPLEMENT_OBJECT(LocalizationAsset, 2083778819, kTypeNoFlags)

uint32_t LocalizationKeyHash::operator()(const core::string& key) const
{
    return XXH32(key.c_str(), key.size(), kSeed);
}

LocalizationAsset::LocalizationAsset(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_LocaleIsoCode(kMemString), m_StringTable(kMemHashMap)
{
}

bool LocalizationAsset::AddString(const core::string& key, const core::string& value)
{
    return m_StringTable.insert(key, value).second;
}

const core::string* LocalizationAsset::FindString(const core::string& key) const
{
    const auto found = m_StringTable.find(key);
    // Points into the table itself, so it must not be kept across a read, which replaces the whole
    // table.
    return found != m_StringTable.end() ? &found->second : nullptr;
}

template <class TransferFunction> void LocalizationAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocaleIsoCode, "Locale ISO Code");
    transfer.Transfer(m_IsEditorAsset, "Editor Asset");
    // Pads after the one-byte flag, so the pair count that follows starts on a four-byte boundary.
    transfer.Align();
    // Stored as a map of pairs, written in bucket order; a later duplicate key is dropped on reading.
    std::vector<std::pair<core::string, core::string>> pairs;
    if (!transfer.IsReading())
        for (const auto& entry : m_StringTable)
            pairs.emplace_back(entry.first, entry.second);
    transfer.TransferWithTypeString(pairs, "String Table", "map");
    if (transfer.IsReading())
    {
        // Starts from an empty table; otherwise old entries would survive and, as insert keeps
        // existing keys, hide the values just read.
        m_StringTable = StringTable(kMemHashMap);
        for (const auto& pair : pairs)
            m_StringTable.insert(pair.first, pair.second);
    }
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(LocalizationAsset)
