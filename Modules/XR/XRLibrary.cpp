#include "Modules/XR/XRLibrary.h"

#include "Runtime/Misc/PlatformShell.h"

bool XRLibrary::Load(const core::string& name)
{
    if (m_Handle != 0)
        return true;
    // The class registry answers only whether the class took the message; that is the whole handle.
    m_Handle = ShellLoadPluginByClassName(name.c_str()) ? 1 : 0;
    return m_Handle != 0;
}
