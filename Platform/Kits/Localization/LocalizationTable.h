#pragma once
// The localisation table: the game's texts by key, plain or formatted with arguments ({0}, {1}, ...). The
// player data ships one table, "localization.txt" among the streaming assets, read on first use. A key the
// table lacks answers itself, and is logged the first time it is asked for.
//
// Table text: UTF-8, one "key=text" entry per line; blank lines and lines starting with '#' are skipped;
// the key is trimmed, the text kept as written except for the escapes \n, \t and \\. A line without '=' or
// with an empty key is logged and skipped; a later entry of a key replaces the earlier one.

#include "Platform/Kits/KitsImage.h"

#include "Tarvik/Array.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <string>
#include <string_view>

namespace Zorva::Kits
{
class LocalizationTable final : public Tarvik::Object
{
    TARVIK_CLASS(LocalizationTable, Tarvik::Object)

public:
    // Tables larger than this are refused unread.
    static constexpr std::size_t kMaxTableBytes = 16u << 20;

    LocalizationTable();

    static LocalizationTable* FromText(std::string_view text);
    // Null (logged) when the file cannot be read or is too large.
    static LocalizationTable* Load(const std::string& path);

    int32_t Count() const { return m_texts->Count(); }
    // The text of the key; the key itself when the table has none.
    Tarvik::String* Get(Tarvik::String* key);
    // The text of the key with the arguments in its places; the key itself when the table has none.
    Tarvik::String* Format(Tarvik::String* key, Tarvik::Array<Tarvik::Object*>* args);

    // The current table's text of the key, plain or with one argument in its place.
    static Tarvik::String* Text(const char* key);
    static Tarvik::String* Text(const char* key, Tarvik::Object* argument);

    // The game's table: the one the player data ships, read on first use (an empty one, logged, when it
    // cannot be read). Tests and tools may set another.
    static LocalizationTable* get_Current();
    static void set_Current(LocalizationTable* table) { s_Current = table; }

private:
    void AddLine(std::string_view line, int32_t lineNumber);
    Tarvik::String* Lookup(Tarvik::String* key);

    Tarvik::Dictionary<Tarvik::String*, Tarvik::String*>* m_texts = nullptr;
    Tarvik::Dictionary<Tarvik::String*, bool>* m_reportedMissing = nullptr;
    static LocalizationTable* s_Current;
};
} // namespace Zorva::Kits
