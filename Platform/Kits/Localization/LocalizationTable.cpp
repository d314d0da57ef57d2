/*
 * Turns "key=text" text into a script-visible lookup table and answers queries from it. Load reads
 * a whole file and passes it to FromText, which cuts it into lines for AddLine to store. Get and
 * Format both go through Lookup, whose null result makes them hand back the key itself. The table
 * in s_Current is created by the first get_Current, which the static Text helpers call, unless
 * set_Current has put one there before.
 */
#include "Platform/Kits/Localization/LocalizationTable.h"

#include "Runtime/Export/Application/ApplicationBindings.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Format.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

#include <fstream>

namespace Zorva::Kits
{
namespace
{
using Tarvik::String;

Tarvik::InternalCall<Application_get_streamingAssetsPath_Function>
    s_StreamingAssetsPath("ZorvaEngine.Application::get_streamingAssetsPath()");

void Warn(const std::string& message)
{
    ZorvaEngine::Debug::LogWarning(String::New(message));
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string Unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // A backslash that ends the text has nothing to escape and is kept; this test also keeps
        // text[++i] in range.
        if (text[i] != '\\' || i + 1 == text.size())
        {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return out;
}
} // namespace

LocalizationTable* LocalizationTable::s_Current = nullptr;

LocalizationTable::LocalizationTable()
    : m_texts(Tarvik::New<Tarvik::Dictionary<String*, String*>>()),
      m_reportedMissing(Tarvik::New<Tarvik::Dictionary<String*, bool>>())
{
}

LocalizationTable* LocalizationTable::FromText(std::string_view text)
{
    auto* table = Tarvik::New<LocalizationTable>();
    // A UTF-8 byte order mark would otherwise become part of the first key, or hide a '#' that
    // opens the first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    int32_t lineNumber = 0;
    while (!text.empty())
    {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline. Without the npos case, end + 1 would wrap to 0 and the
        // loop would never finish.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Blank and comment lines are counted too, so the number in a warning matches the line in
        // the file.
        table->AddLine(line, ++lineNumber);
    }
    return table;
}

void LocalizationTable::AddLine(std::string_view line, int32_t lineNumber)
{
    if (Trim(line).empty() || Trim(line).front() == '#')
        return;
    // The first '=' splits the line, so later ones belong to the text: "a = b=c" stores " b=c"
    // under "a", leading space included.
    const std::size_t equals = line.find('=');
    const std::string_view key = equals == std::string_view::npos ? std::string_view() : Trim(line.substr(0, equals));
    if (key.empty())
    {
        Warn("Localisation table: line " + std::to_string(lineNumber) + " is not a \"key=text\" entry");
        return;
    }
    m_texts->Set(String::New(key), String::New(Unescape(line.substr(equals + 1))));
}

LocalizationTable* LocalizationTable::Load(const std::string& path)
{
    // Opening at the end lets tellg report the size, and binary mode keeps that size equal to the
    // bytes read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
    {
        Warn("Localisation table: cannot read \"" + path + "\"");
        return nullptr;
    }
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::size_t>(size) > kMaxTableBytes)
    {
        Warn("Localisation table: \"" + path + "\" is larger than a table may be");
        return nullptr;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(text.data(), size))
    {
        Warn("Localisation table: cannot read \"" + path + "\"");
        return nullptr;
    }
    return FromText(text);
}

String* LocalizationTable::Lookup(String* key)
{
    if (key == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("key");
    String* text = nullptr;
    if (m_texts->TryGetValue(key, text))
        return text;
    // Used as a set: a key's presence means it was already logged, so a text asked for repeatedly
    // warns once per table.
    if (!m_reportedMissing->ContainsKey(key))
    {
        m_reportedMissing->Add(key, true);
        Warn("Localisation table: no text for the key \"" + key->ToUtf8() + "\"");
    }
    return nullptr;
}

String* LocalizationTable::Get(String* key)
{
    String* text = Lookup(key);
    return text != nullptr ? text : key;
}

String* LocalizationTable::Format(String* key, Tarvik::Array<Tarvik::Object*>* args)
{
    String* text = Lookup(key);
    if (text == nullptr)
        return key;
    // The invariant format keeps number arguments independent of the player's locale.
    return Tarvik::FormatComposite(Tarvik::InvariantNumberFormat(), text, args);
}

Tarvik::String* LocalizationTable::Text(const char* key)
{
    return get_Current()->Get(Tarvik::String::New(key));
}

Tarvik::String* LocalizationTable::Text(const char* key, Tarvik::Object* argument)
{
    auto* args = Tarvik::Array<Tarvik::Object*>::New(1);
    (*args)[0] = argument;
    return get_Current()->Format(Tarvik::String::New(key), args);
}

LocalizationTable* LocalizationTable::get_Current()
{
    if (s_Current == nullptr)
    {
        String* folder = ZorvaEngine::FromScriptingObject<String>(s_StreamingAssetsPath());
        LocalizationTable* table = folder != nullptr ? Load(folder->ToUtf8() + "/localization.txt") : nullptr;
        // An empty table is kept as well, so a failed load is not tried again on each lookup;
        // set_Current(nullptr) makes the next call load afresh.
        s_Current = table != nullptr ? table : Tarvik::New<LocalizationTable>();
    }
    return s_Current;
}
} // namespace Zorva::Kits

TARVIK_REGISTER(Zorva::Kits::LocalizationTable, Zorva::Kits::kImage, "Zorva.Kits.Localization", "LocalizationTable")
{
    using Zorva::Kits::LocalizationTable;
    r.Method("Get", &LocalizationTable::Get);
    r.Method("Format", &LocalizationTable::Format);
    r.Method("get_Current", &LocalizationTable::get_Current);
}
