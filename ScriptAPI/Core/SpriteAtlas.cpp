#include "ScriptAPI/Core/SpriteAtlas.h"

#include "Runtime/Export/2D/SpriteBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace U2D
{
namespace
{
using Tarvik::InternalCall;

InternalCall<SpriteAtlas_GetSprite_Function> s_GetSprite("ZorvaEngine.U2D.SpriteAtlas::GetSprite(System.String)");
InternalCall<SpriteAtlas_CanBindTo_Function>
    s_CanBindTo("ZorvaEngine.U2D.SpriteAtlas::CanBindTo(ZorvaEngine.Sprite)");
InternalCall<SpriteAtlasManager_Register_Function>
    s_Register("ZorvaEngine.U2D.SpriteAtlasManager::Register(ZorvaEngine.U2D.SpriteAtlas)");
} // namespace

bool SpriteAtlas::CanBindTo(Sprite* sprite)
{
    return s_CanBindTo(ToScriptingObject(this), ToScriptingObject(sprite));
}

Sprite* SpriteAtlas::GetSprite(Tarvik::String* name)
{
    return FromScriptingObject<Sprite>(s_GetSprite(ToScriptingObject(this), ToScriptingObject(name)));
}

SpriteAtlasManager::AtlasRequested* SpriteAtlasManager::atlasRequested = nullptr;
SpriteAtlasManager::AtlasCallback* SpriteAtlasManager::onAtlasRegistered = nullptr;
SpriteAtlasManager::AtlasCallback* SpriteAtlasManager::s_RegisterCallback = nullptr;

void SpriteAtlasManager::InitializeClass()
{
    atlasRequested = nullptr;
    onAtlasRegistered = nullptr;
}

void SpriteAtlasManager::add_atlasRequested(AtlasRequested* handler)
{
    Tarvik::EnsureClassInitialized<SpriteAtlasManager>();
    Tarvik::AddHandler(atlasRequested, handler);
}

void SpriteAtlasManager::remove_atlasRequested(AtlasRequested* handler)
{
    Tarvik::EnsureClassInitialized<SpriteAtlasManager>();
    Tarvik::RemoveHandler(atlasRequested, handler);
}

void SpriteAtlasManager::add_atlasRegistered(AtlasCallback* handler)
{
    Tarvik::EnsureClassInitialized<SpriteAtlasManager>();
    Tarvik::AddHandler(onAtlasRegistered, handler);
}

void SpriteAtlasManager::remove_atlasRegistered(AtlasCallback* handler)
{
    Tarvik::EnsureClassInitialized<SpriteAtlasManager>();
    Tarvik::RemoveHandler(onAtlasRegistered, handler);
}

void SpriteAtlasManager::Register(SpriteAtlas* atlas)
{
    s_Register(ToScriptingObject(atlas));
}

bool SpriteAtlasManager::RequestAtlas(Tarvik::String* tag)
{
    Tarvik::EnsureClassInitialized<SpriteAtlasManager>();
    AtlasRequested* handlers = atlasRequested;
    if (handlers == nullptr)
        return false;
    // One callback over Register serves every request for the life of the domain.
    if (s_RegisterCallback == nullptr)
        s_RegisterCallback = AtlasCallback::Create<AtlasCallback>(&SpriteAtlasManager::Register);
    handlers->Invoke(tag, s_RegisterCallback);
    return true;
}

void SpriteAtlasManager::PostRegisteredAtlas(SpriteAtlas* atlas)
{
    Tarvik::EnsureClassInitialized<SpriteAtlasManager>();
    if (AtlasCallback* handlers = onAtlasRegistered; handlers != nullptr && atlas != nullptr)
        handlers->Invoke(atlas);
}
} // namespace U2D
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::U2D::SpriteAtlas, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.U2D", "SpriteAtlas")
{
    using ZorvaEngine::U2D::SpriteAtlas;
    r.Method("CanBindTo", &SpriteAtlas::CanBindTo);
    r.Method("GetSprite", &SpriteAtlas::GetSprite);
}

TARVIK_REGISTER_NESTED(ZorvaEngine::U2D::SpriteAtlasManager::AtlasCallback, ZorvaEngine::U2D::SpriteAtlasManager,
                       ZorvaEngine::kCoreModuleImage, "AtlasCallback")
{
}
TARVIK_REGISTER_NESTED(ZorvaEngine::U2D::SpriteAtlasManager::AtlasRequested, ZorvaEngine::U2D::SpriteAtlasManager,
                       ZorvaEngine::kCoreModuleImage, "AtlasRequested")
{
}

TARVIK_REGISTER(ZorvaEngine::U2D::SpriteAtlasManager, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.U2D",
                "SpriteAtlasManager")
{
    using ZorvaEngine::U2D::SpriteAtlasManager;
    r.StaticField("atlasRequested", &SpriteAtlasManager::atlasRequested);
    r.StaticField("atlasRegistered", &SpriteAtlasManager::onAtlasRegistered);
    r.StaticConstructor(&SpriteAtlasManager::InitializeClass);
    r.Method("add_atlasRequested", &SpriteAtlasManager::add_atlasRequested);
    r.Method("remove_atlasRequested", &SpriteAtlasManager::remove_atlasRequested);
    r.Method("add_atlasRegistered", &SpriteAtlasManager::add_atlasRegistered);
    r.Method("remove_atlasRegistered", &SpriteAtlasManager::remove_atlasRegistered);
    r.Method("Register", &SpriteAtlasManager::Register);
    r.Method("RequestAtlas", &SpriteAtlasManager::RequestAtlas);
    r.Method("PostRegisteredAtlas", &SpriteAtlasManager::PostRegisteredAtlas);
}
