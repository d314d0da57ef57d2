#include "iOS/UserDefaults.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace ios
{
namespace
{
std::string s_StandardPath;
std::unique_ptr<UserDefaults> s_Standard;
std::mutex s_StandardMutex;

// Keys and texts are written with tab, line end and "%" escaped, so each entry is one line.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '%' || c == '\t' || c == '\n' || c == '\r')
        {
            char buffer[4];
            std::snprintf(buffer, sizeof(buffer), "%%%02X", static_cast<unsigned char>(c));
            out += buffer;
        }
        else
            out += c;
    }
    return out;
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size())
        {
            const std::string hex = text.substr(i + 1, 2);
            char* end = nullptr;
            const long value = std::strtol(hex.c_str(), &end, 16);
            if (end == hex.c_str() + 2)
            {
                out += static_cast<char>(value);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

void MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
}

std::string DefaultStandardPath()
{
    const char* data = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (data != nullptr && data[0] == '/')
        base = data;
    else if (const char* home = std::getenv("HOME"))
        base = std::string(home) + "/.config";
    else
        base = "/tmp";
    return base + "/zorva/Preferences/com.zorva.player.prefs";
}
} // namespace

UserDefaults::UserDefaults(std::string path) : m_Path(std::move(path))
{
    Load();
}

UserDefaults& UserDefaults::Standard()
{
    std::lock_guard<std::mutex> lock(s_StandardMutex);
    if (s_Standard == nullptr || (!s_StandardPath.empty() && s_Standard->GetPath() != s_StandardPath))
        s_Standard = std::make_unique<UserDefaults>(s_StandardPath.empty() ? DefaultStandardPath() : s_StandardPath);
    return *s_Standard;
}

void UserDefaults::SetStandardPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(s_StandardMutex);
    s_StandardPath = path;
}

void UserDefaults::Load()
{
    std::ifstream in(m_Path);
    std::string line;
    while (std::getline(in, line))
    {
        // "<kind><type code>\t<key>\t<value>"
        const size_t firstTab = line.find('\t');
        const size_t secondTab = firstTab == std::string::npos ? firstTab : line.find('\t', firstTab + 1);
        if (firstTab != 2 || secondTab == std::string::npos)
            continue;
        DefaultsValue value;
        const std::string key = Unescape(line.substr(firstTab + 1, secondTab - firstTab - 1));
        const std::string payload = line.substr(secondTab + 1);
        value.typeCode = line[1];
        if (line[0] == 's')
        {
            value.kind = DefaultsValue::kString;
            value.text = Unescape(payload);
        }
        else if (line[0] == 'n')
            value.number = std::strtod(payload.c_str(), nullptr);
        else
            continue;
        m_Values[key] = value;
    }
}

void UserDefaults::SetInteger(const std::string& key, long long value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    DefaultsValue& stored = m_Values[key];
    stored = DefaultsValue();
    stored.typeCode = 'q';
    stored.number = static_cast<double>(value);
}

void UserDefaults::SetFloat(const std::string& key, float value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    DefaultsValue& stored = m_Values[key];
    stored = DefaultsValue();
    stored.typeCode = 'f';
    stored.number = value;
}

void UserDefaults::SetBool(const std::string& key, bool value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    DefaultsValue& stored = m_Values[key];
    stored = DefaultsValue();
    stored.typeCode = 'c';
    stored.number = value ? 1 : 0;
}

void UserDefaults::SetString(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    DefaultsValue& stored = m_Values[key];
    stored = DefaultsValue();
    stored.kind = DefaultsValue::kString;
    stored.typeCode = '@';
    stored.text = value;
}

bool UserDefaults::ValueForKey(const std::string& key, DefaultsValue& value) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto found = m_Values.find(key);
    if (found == m_Values.end())
    {
        found = m_Registered.find(key);
        if (found == m_Registered.end())
            return false;
    }
    value = found->second;
    return true;
}

void UserDefaults::RemoveObjectForKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Values.erase(key);
}

std::vector<std::string> UserDefaults::Keys() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<std::string> keys;
    for (const auto& entry : m_Values)
        keys.push_back(entry.first);
    return keys;
}

void UserDefaults::RegisterDefaults(const std::map<std::string, DefaultsValue>& defaults)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (const auto& entry : defaults)
        m_Registered[entry.first] = entry.second;
}

bool UserDefaults::Synchronize()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    MakeFolders(m_Path);
    // Written beside and renamed over, so a crash mid-write never leaves half a store.
    const std::string temporary = m_Path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const auto& entry : m_Values)
        {
            const DefaultsValue& value = entry.second;
            if (value.kind == DefaultsValue::kString)
                out << 's' << value.typeCode << '\t' << Escape(entry.first) << '\t' << Escape(value.text) << '\n';
            else
            {
                char number[64];
                std::snprintf(number, sizeof(number), "%.17g", value.number);
                out << 'n' << value.typeCode << '\t' << Escape(entry.first) << '\t' << number << '\n';
            }
        }
        if (!out)
            return false;
    }
    return std::rename(temporary.c_str(), m_Path.c_str()) == 0;
}
} // namespace ios
