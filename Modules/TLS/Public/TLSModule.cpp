#include "Modules/TLS/Public/TLS.h"

#include "Platform/Tarvik/TlsProvider.h"

namespace
{
bool s_Initialized = false;
bool s_Handed = false;
} // namespace

void InitializeTLSModule()
{
    s_Initialized = true;
    // The class library keeps the table for the whole run; it is handed over once.
    if (!s_Handed)
    {
        Tarvik::RegisterTlsInterface(GetTlsInterface());
        s_Handed = true;
    }
}

void CleanupTLSModule()
{
    s_Initialized = false;
}

bool IsTLSModuleInitialized()
{
    return s_Initialized;
}
