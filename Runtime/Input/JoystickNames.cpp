/*
 * Caches the platform's joystick names and keeps a separate list of registered ones. Lookups
 * number the registered names after the platform names, so GetJoystickIndex goes through the
 * refresh first.
 */
#include "Runtime/Input/JoystickNames.h"

#include <cstring>

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<JoystickNames> s_JoystickNames(kMemInput, alignof(JoystickNames), "Input", "JoystickNames");
// Shared by all instances; while it is null the platform list refreshes to empty.
JoystickNames::PlatformSource s_Source = nullptr;
} // namespace

JoystickNames::JoystickNames(MemLabelId label)
    : m_Platform(label), m_Registered(label), m_LastRefresh(0), m_Refreshed(false)
{
}

void JoystickNames::SetPlatformSource(PlatformSource source)
{
    s_Source = source;
}

void JoystickNames::Refresh()
{
    const double now = TimeManager::GetRealTime();
    // The flag lets the first call through whatever the clock reads.
    if (m_Refreshed && now - m_LastRefresh <= 1.0)
        return;
    m_Refreshed = true;
    m_LastRefresh = now;
    m_Platform.clear();
    if (s_Source != nullptr)
        s_Source(m_Platform);
}

const dynamic_array<core::string>& JoystickNames::GetPlatformNames()
{
    Refresh();
    return m_Platform;
}

// With two platform names, the second registered name gets 1 + 2 = 3. The result shifts when the
// platform count changes, so it should not be stored.
int32_t JoystickNames::GetJoystickIndex(const char* name, bool add)
{
    if (name == nullptr)
        return -1;
    const int32_t platformCount = static_cast<int32_t>(GetPlatformNames().size());
    for (size_t i = 0; i < m_Registered.size(); ++i)
        if (std::strcmp(m_Registered[i].name.c_str(), name) == 0)
            return static_cast<int32_t>(i) + platformCount;
    if (!add)
        return -1;
    m_Registered.push_back(Registered{core::string(name), true});
    return static_cast<int32_t>(m_Registered.size() - 1) + platformCount;
}

void JoystickNames::SetConnected(const char* name, bool connected)
{
    if (name == nullptr)
        return;
    for (Registered& entry : m_Registered)
        if (std::strcmp(entry.name.c_str(), name) == 0)
            entry.connected = connected;
}

// Takes the position among the registered names, without the platform count that GetJoystickIndex
// adds. Out of range reads as not connected.
bool JoystickNames::IsConnected(int32_t registeredIndex) const
{
    return registeredIndex >= 0 && static_cast<size_t>(registeredIndex) < m_Registered.size() &&
           m_Registered[registeredIndex].connected;
}

JoystickNames& GetJoystickNames()
{
    return *s_JoystickNames.Get();
}
