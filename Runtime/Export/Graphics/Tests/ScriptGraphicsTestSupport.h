#pragma once
// Meshes, materials and property blocks driven through their script classes: the material fixture (shaders
// from source, the error shader, a script mapper) with the core module's script runtime up and the log
// captured. Script meshes and materials made here have their native objects destroyed after each test.

#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/LogCapture.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/List.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace scriptgraphics
{
class ScriptGraphicsTest : public materialtest::MaterialTest
{
protected:
    void SetUp() override
    {
        materialtest::MaterialTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>("Script Graphics Tests Domain");
        m_Log = std::make_unique<LogCapture>();
    }
    void TearDown() override
    {
        DestroyMade();
        DestroyMaterialsAndShaders();
        m_Log.reset();
        m_Scripts.reset();
        materialtest::MaterialTest::TearDown();
    }

    // The native objects of the script objects made so far; fixtures that draw call it before their device goes.
    void DestroyMade()
    {
        for (Tarvik::GCHandle handle : m_Made)
        {
            auto* object = static_cast<ZorvaEngine::Object*>(Tarvik::HandleTarget(handle));
            if (object != nullptr && object->m_CachedPtr != nullptr)
                DeleteObjectAndUnregister(static_cast<::Object*>(object->m_CachedPtr));
            Tarvik::FreeHandle(handle);
        }
        m_Made.clear();
    }
    // A script engine object whose native object the fixture destroys.
    template <class T> T* Kept(T* made)
    {
        m_Made.push_back(Tarvik::NewStrongHandle(made));
        return made;
    }
    ZorvaEngine::Mesh* NewMesh() { return Kept(Tarvik::New<ZorvaEngine::Mesh>()); }
    static ::Mesh& NativeOf(ZorvaEngine::Mesh* mesh) { return *static_cast<::Mesh*>(mesh->GetCachedPtr()); }
    // A script mesh of four positions and two triangles.
    ZorvaEngine::Mesh* NewQuad()
    {
        ZorvaEngine::Mesh* mesh = NewMesh();
        auto* positions = Tarvik::Array<ZorvaEngine::Vector3>::New(4);
        (*positions)[0] = ZorvaEngine::Vector3(0, 0, 0);
        (*positions)[1] = ZorvaEngine::Vector3(1, 0, 0);
        (*positions)[2] = ZorvaEngine::Vector3(0, 1, 0);
        (*positions)[3] = ZorvaEngine::Vector3(1, 1, 0);
        mesh->set_vertices(positions);
        auto* indices = Tarvik::Array<int32_t>::New(6);
        const int32_t quad[6] = {0, 1, 2, 2, 1, 3};
        for (int i = 0; i < 6; ++i)
            (*indices)[i] = quad[i];
        mesh->set_triangles(indices);
        return mesh;
    }
    template <class T> static Tarvik::List<T>* ListOf(std::initializer_list<T> items, int32_t capacity)
    {
        auto* list = Tarvik::New<Tarvik::List<T>>(capacity);
        for (const T& item : items)
            list->Add(item);
        return list;
    }
    static Tarvik::String* Text(const char* utf8) { return Tarvik::String::New(utf8); }

    // The class and message (the parameter name for argument exceptions) of the script exception a call
    // raises; empty when it raises none.
    static std::pair<std::string, std::string> Raised(const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (const Tarvik::ThrownException& e)
        {
            Tarvik::Exception* exception = e.Get();
            Tarvik::String* detail = exception->GetMessage();
            if (auto* argument = Tarvik::As<Tarvik::ArgumentException>(exception))
                if (argument->GetParamName() != nullptr)
                    detail = argument->GetParamName();
            return {exception->GetClass()->Name(), detail != nullptr ? detail->ToUtf8() : std::string()};
        }
        return {};
    }
    // The messages of the entries of that type logged so far.
    std::vector<std::string> Messages(LogType type) const
    {
        std::vector<std::string> messages;
        for (const LogCapture::Entry& entry : m_Log->Entries())
            if (entry.type == type)
                messages.push_back(entry.message);
        return messages;
    }
    std::vector<std::string> Errors() const { return Messages(kLogTypeError); }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::unique_ptr<LogCapture> m_Log;
    std::vector<Tarvik::GCHandle> m_Made;
};
} // namespace scriptgraphics
