#pragma once
// A provider plug-in's native library, as far as the XR module holds one: loaded through the platform's plug-in
// classes (the library name is the class that answers "loadPlugin"), kept by handle, released when the last
// subsystem that needed it goes. Releasing unloads nothing: a plug-in linked into the program stays.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class XRLibrary
{
public:
    XRLibrary() = default;
    virtual ~XRLibrary() { Release(); }
    XRLibrary(const XRLibrary&) = delete;
    XRLibrary& operator=(const XRLibrary&) = delete;

    // At once when already loaded; otherwise asks the platform to load the named plug-in. False when it cannot.
    bool Load(const core::string& name);
    void Release()
    {
        m_Handle = 0;
        m_Reserved = 0;
    }
    bool IsLoaded() const { return m_Handle != 0; }
    bool operator==(const XRLibrary& other) const
    {
        return m_Handle == other.m_Handle && m_Reserved == other.m_Reserved;
    }

private:
    uint64_t m_Handle = 0;
    // Always zero here; kept for the record's layout.
    uint64_t m_Reserved = 0;
};
