#pragma once
// Libraries that only some runs use (SDL for the window and the audio device, libcurl for web requests) are
// opened on first use instead of linked: every program of the engine reaches their callers, and the dynamic
// loader's start-up work over their dozens of dependencies cost each start more than most runs ever spend in
// them. A layer lists the functions it calls in one table; the table is filled whole or not at all, and a
// missing library or function is a reason the caller reports, never a crash at the first call.
//
// An opened library stays for the process's life: these start threads and register exit handlers of their own.

#include <cstddef>
#include <string>

namespace ios
{
// One function a layer calls: its exported name, and where its address goes.
struct DynamicSymbol
{
    const char* name;
    void* slot; // points at a function pointer of the function's type
};

template <class Function> DynamicSymbol DynamicSymbolOf(const char* name, Function* slot)
{
    static_assert(sizeof(Function) == sizeof(void*), "a function's address is one pointer");
    return DynamicSymbol{name, slot};
}

// The slot of a table member `member` for the library function `function`. The member must have the type of a
// pointer to the function as the library's header declares it (the build fails otherwise), so that a call
// through it is checked as a direct call would be; the function itself is never referenced.
#define ZORVA_DYNAMIC_SYMBOL(table, member, function)                                                                  \
    ::ios::DynamicSymbolOf<decltype(&::function)>(#function, &(table).member)

// Opens `soname` (already loaded ones are found, not loaded twice) and fills every slot. False, with every
// slot cleared and `why` saying which library or function is missing, when it cannot.
bool OpenDynamicLibrary(const char* soname, const DynamicSymbol* symbols, size_t count, std::string& why);

// The same for a layer whose callers learn only that it is unavailable: when it cannot open, the error stream
// gets "<unavailable>: <why>" (unavailable says what cannot be done, e.g. "Web requests cannot be made").
bool OpenDynamicLibraryOrSay(const char* soname, const DynamicSymbol* symbols, size_t count, const char* unavailable);

// Tests: every later open of `soname` opens `replacement` instead (null: the library itself again). Layers open
// their library once, so this takes effect only in a process that has not used the layer yet.
void ReplaceDynamicLibraryForTests(const char* soname, const char* replacement);
} // namespace ios
