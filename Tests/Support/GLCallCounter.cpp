/*
 * Swaps each loaded pointer of the table for a static function generated per slot, which raises
 * that slot's count and forwards to the saved original. Originals and counts are file-wide because
 * a plain function pointer carries no object. The destructor puts the originals back.
 */
#include "Tests/Support/GLCallCounter.h"

#include <cstdlib>
#include <cstring>

namespace
{
void* s_Originals[kGLESEntryPointCount];
int s_Counts[kGLESEntryPointCount];
bool s_Installed = false;

// Slot is a template argument so that entry points of the same signature still get separate
// functions, each with its own index.
template <size_t Slot, class F> struct CountingCall;
template <size_t Slot, class R, class... A> struct CountingCall<Slot, R (*)(A...)>
{
    static R Call(A... arguments)
    {
        ++s_Counts[Slot];
        return reinterpret_cast<R (*)(A...)>(s_Originals[Slot])(arguments...);
    }
};

// Byte offset over pointer size: offset 24 with 8-byte pointers is slot 3.
#define GLES_SLOT_OF(name) (offsetof(GLESEntryPoints, name) / sizeof(void*))
} // namespace

GLCallCounter::GLCallCounter(ApiGLES& api) : m_Api(api)
{
    // A second counter would save the first one's wrappers as originals, and each wrapper would
    // then call itself without end.
    if (s_Installed)
        std::abort();
    s_Installed = true;
    Reset();
// A null slot stays null, so code that tests for a missing entry point still finds it missing.
#define GLES_WRAP_SLOT(name, type)                                                                                     \
    s_Originals[GLES_SLOT_OF(name)] = reinterpret_cast<void*>(api.gl.name);                                            \
    if (api.gl.name != nullptr)                                                                                        \
        api.gl.name = &CountingCall<GLES_SLOT_OF(name), type>::Call;
    GLES_ENTRY_POINTS(GLES_WRAP_SLOT)
#undef GLES_WRAP_SLOT
}

GLCallCounter::~GLCallCounter()
{
#define GLES_RESTORE_SLOT(name, type) m_Api.gl.name = reinterpret_cast<type>(s_Originals[GLES_SLOT_OF(name)]);
    GLES_ENTRY_POINTS(GLES_RESTORE_SLOT)
#undef GLES_RESTORE_SLOT
    s_Installed = false;
}

int GLCallCounter::Count(const char* name) const
{
    for (size_t i = 0; i < kGLESEntryPointCount; ++i)
    {
        if (std::strcmp(kGLESEntryPointNames[i], name) == 0)
            return s_Counts[i];
    }
    std::abort(); // a misspelt slot name would otherwise count 0 forever
}

int GLCallCounter::Total() const
{
    int total = 0;
    for (int count : s_Counts)
        total += count;
    return total;
}

void GLCallCounter::Reset()
{
    std::memset(s_Counts, 0, sizeof(s_Counts));
}
