/*
 * Turns the extension names of a context into two bit sets, answers queries from them, and finds
 * GL functions by name. BuildExtensionSets writes the sets and HasExtension and HasWebGLExtension
 * read them, so a build has to finish before queries count. The name tables are expanded from the
 * same lists as the enums, which lets one index serve table and bit alike.
 */
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"

#include <EGL/egl.h>
#include <dlfcn.h>

#include <cstring>
#include <mutex>

namespace
{
const char* const kGLExtensionNames[] = {
#define GLES_EXTENSION_NAME(name) #name,
    GLES_GL_EXTENSIONS(GLES_EXTENSION_NAME)
#undef GLES_EXTENSION_NAME
};
const char* const kWebGLExtensionNames[] = {
#define GLES_EXTENSION_NAME(name) #name,
    GLES_WEBGL_EXTENSIONS(GLES_EXTENSION_NAME)
#undef GLES_EXTENSION_NAME
};

// Rounds up to whole words: (149 + 31) / 32 = 5.
constexpr size_t kGLExtensionWords = (kGLExtensionCount + 31) / 32;
uint32_t s_GLExtensions[kGLExtensionWords];
uint32_t s_WebGLExtensions;

bool NameEquals(const GLExtensionName& name, const char* known)
{
    // The length is compared first, so memcmp stays inside the view and "GL_EXT_sRGB" doesn't
    // match "GL_EXT_sRGB_write_control".
    return std::strlen(known) == name.length && std::memcmp(name.text, known, name.length) == 0;
}

bool StartsWith(const GLExtensionName& name, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    return name.length >= length && std::memcmp(name.text, prefix, length) == 0;
}
} // namespace

const char* GetGLExtensionName(GLExtension extension)
{
    return extension < kGLExtensionCount ? kGLExtensionNames[extension] : "";
}

const char* GetWebGLExtensionName(WebGLExtension extension)
{
    return extension < kWebGLExtensionCount ? kWebGLExtensionNames[extension] : "";
}

void BuildExtensionSets(const GLExtensionNameList& names)
{
    std::memset(s_GLExtensions, 0, sizeof(s_GLExtensions));
    s_WebGLExtensions = 0;
    for (const GLExtensionName& name : names)
    {
        if (StartsWith(name, "GL_") || StartsWith(name, "GLX_"))
        {
            for (uint32_t i = 0; i < kGLExtensionCount; ++i)
            {
                if (NameEquals(name, kGLExtensionNames[i]))
                {
                    s_GLExtensions[i / 32] |= 1u << (i % 32);
                    // Stopping is enough, since a name listed twice would give a duplicate
                    // enumerator and not compile.
                    break;
                }
            }
        }
        else
        {
            for (uint32_t i = 0; i < kWebGLExtensionCount; ++i)
            {
                if (NameEquals(name, kWebGLExtensionNames[i]))
                {
                    s_WebGLExtensions |= 1u << i;
                    break;
                }
            }
        }
    }
}

bool HasExtension(GLExtension extension)
{
    return extension < kGLExtensionCount && ((s_GLExtensions[extension / 32] >> (extension % 32)) & 1u) != 0;
}

bool HasWebGLExtension(WebGLExtension extension)
{
    return extension < kWebGLExtensionCount && ((s_WebGLExtensions >> extension) & 1u) != 0;
}

void* GetGLProcAddress(const char* name)
{
    // The process's own namespace, opened once and kept for the life of the process.
    static void* s_Process = nullptr;
    static std::once_flag s_Once;
    // call_once makes concurrent first callers wait until the handle is stored. If dlopen fails,
    // it isn't retried and each lookup goes to EGL.
    std::call_once(s_Once, [] { s_Process = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL); });
    if (s_Process != nullptr)
    {
        if (void* address = dlsym(s_Process, name))
            return address;
    }
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}
