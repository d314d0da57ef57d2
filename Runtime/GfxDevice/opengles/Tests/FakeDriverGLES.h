#pragma once
// A driver without GL for the tests of the call layer: the query entry points answer from tables that a
// test fills, and a name lookup finds only the functions that a test says the driver exports.

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/CommandLine.h"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

struct FakeDriverGLES
{
    inline static std::string vendor = "Fake";
    inline static std::string renderer = "Fake";
    inline static std::string version = "OpenGL ES 3.2 Fake";
    // The ES 2.0 extension string, and the ES 3 list.
    inline static std::string extensionString;
    inline static std::vector<std::string> extensionList;
    inline static std::map<GLenum, GLint> integers;
    inline static std::deque<GLenum> errors;
    // Names the lookup finds.
    inline static std::set<std::string> exported;

    static void Clear()
    {
        vendor = renderer = "Fake";
        version = "OpenGL ES 3.2 Fake";
        extensionString.clear();
        extensionList.clear();
        integers.clear();
        errors.clear();
        exported.clear();
    }

    static const GLubyte* GetString(GLenum name)
    {
        const std::string* text = name == GL_VENDOR       ? &vendor
                                  : name == GL_RENDERER   ? &renderer
                                  : name == GL_VERSION    ? &version
                                  : name == GL_EXTENSIONS ? &extensionString
                                                          : nullptr;
        return text != nullptr ? reinterpret_cast<const GLubyte*>(text->c_str()) : nullptr;
    }
    static const GLubyte* GetStringi(GLenum, GLuint index)
    {
        return index < extensionList.size() ? reinterpret_cast<const GLubyte*>(extensionList[index].c_str()) : nullptr;
    }
    static void GetIntegerv(GLenum name, GLint* value)
    {
        if (name == GL_NUM_EXTENSIONS)
            *value = static_cast<GLint>(extensionList.size());
        else
        {
            auto found = integers.find(name);
            *value = found != integers.end() ? found->second : 0;
        }
    }
    static GLenum GetError()
    {
        if (errors.empty())
            return GL_NO_ERROR;
        const GLenum error = errors.front();
        errors.pop_front();
        return error;
    }

    // A distinct address per name; the loading tests compare slots with it and never call it.
    static void* AddressOf(const std::string& name)
    {
        static std::map<std::string, char> s_Addresses;
        return &s_Addresses[name];
    }
    static void* Lookup(const char* name) { return exported.count(name) != 0 ? AddressOf(name) : nullptr; }

    static void Install(ApiGLES& api)
    {
        api.gl.glGetString = &GetString;
        api.gl.glGetStringi = &GetStringi;
        api.gl.glGetIntegerv = &GetIntegerv;
        api.gl.glGetError = &GetError;
    }

    // The driver's extension names, through the call layer and into the sets.
    static void BuildSets(ApiGLES& api, ContextLevelGLES level, GLExtensionNameList& names)
    {
        api.CollectExtensionNames(level, names);
        BuildExtensionSets(names);
    }
};

// Keeps the global capability record and the command line as the test found them.
class FakeDriverScope
{
public:
    FakeDriverScope() : m_Caps(GetGraphicsCaps()) { FakeDriverGLES::Clear(); }
    ~FakeDriverScope()
    {
        GetGraphicsCaps() = m_Caps;
        SetupCommandLine(0, nullptr);
        BuildExtensionSets(GLExtensionNameList());
        FakeDriverGLES::Clear();
    }
    // Arguments after the program name, e.g. {"-no-extensions"}.
    void SetCommandLine(std::vector<const char*> arguments)
    {
        m_Arguments = {"test"};
        m_Arguments.insert(m_Arguments.end(), arguments.begin(), arguments.end());
        SetupCommandLine(static_cast<int>(m_Arguments.size()), m_Arguments.data());
    }

private:
    GraphicsCaps m_Caps;
    std::vector<const char*> m_Arguments;
};
