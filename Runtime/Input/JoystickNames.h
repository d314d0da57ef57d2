#pragma once
// The names of the connected joysticks: the platform's list, refreshed at most once per second of real
// time, and the names that other input providers register, each with a connected flag.

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

class JoystickNames
{
public:
    // Fills the list with one name per connected controller (the shell's sensors install it).
    typedef void (*PlatformSource)(dynamic_array<core::string>& names);

    explicit JoystickNames(MemLabelId label);

    static void SetPlatformSource(PlatformSource source);

    // The platform names, refreshed when more than a second passed since the last refresh.
    const dynamic_array<core::string>& GetPlatformNames();
    // The name's position among the registered names (appended, connected, when `add` is set and it is
    // missing) plus the number of platform names; -1 for a null name or a missing one without `add`.
    int32_t GetJoystickIndex(const char* name, bool add);
    void SetConnected(const char* name, bool connected);
    bool IsConnected(int32_t registeredIndex) const;

private:
    struct Registered
    {
        core::string name;
        bool connected;
    };
    void Refresh();

    dynamic_array<core::string> m_Platform;
    dynamic_array<Registered> m_Registered;
    double m_LastRefresh;
    bool m_Refreshed;
};

JoystickNames& GetJoystickNames();
