#pragma once
// The address of this application's page in the system settings, and the shell's request to open it.

extern "C"
{
// A newly allocated UTF-8 copy of the address; the caller frees it with free().
char* GetOpenSettingsUrl();
// Hands the address to the application object to be opened.
void OpenSettings();
}
