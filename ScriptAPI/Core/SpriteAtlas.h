#pragma once
// ZorvaEngine.U2D.SpriteAtlas and ZorvaEngine.U2D.SpriteAtlasManager: scripts fetch sprites from atlases by
// name, and the engine asks scripts through the manager for atlases that sprites wait for ("RequestAtlas") and
// tells them when one is registered ("PostRegisteredAtlas").

#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Sprite.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/String.h"

namespace ZorvaEngine
{
namespace U2D
{
class SpriteAtlas final : public Object
{
    TARVIK_CLASS(SpriteAtlas, Object)

public:
    SpriteAtlas() = default;

    bool CanBindTo(Sprite* sprite);
    // A new clone bound to this atlas on every call; null for a name not packed.
    Sprite* GetSprite(Tarvik::String* name);
};

class SpriteAtlasManager final : public Tarvik::Object
{
    TARVIK_CLASS(SpriteAtlasManager, Tarvik::Object)

public:
    using AtlasCallbackBase = Tarvik::Delegate<void(SpriteAtlas*)>;
    // What a request hands its handler: registers the atlas the handler loaded.
    class AtlasCallback final : public AtlasCallbackBase
    {
        TARVIK_CLASS(AtlasCallback, AtlasCallbackBase)
    };
    using AtlasRequestedBase = Tarvik::Delegate<void(Tarvik::String*, AtlasCallback*)>;
    class AtlasRequested final : public AtlasRequestedBase
    {
        TARVIK_CLASS(AtlasRequested, AtlasRequestedBase)
    };

    static AtlasRequested* atlasRequested;
    static AtlasCallback* onAtlasRegistered;

    // Each runs the class's static constructor first, as any use of the class does: a handler added before the
    // first request is kept.
    static void add_atlasRequested(AtlasRequested* handler);
    static void remove_atlasRequested(AtlasRequested* handler);
    static void add_atlasRegistered(AtlasCallback* handler);
    static void remove_atlasRegistered(AtlasCallback* handler);

    static void Register(SpriteAtlas* atlas);
    // False without a handler; otherwise the handlers receive the tag and the one cached callback.
    static bool RequestAtlas(Tarvik::String* tag);
    static void PostRegisteredAtlas(SpriteAtlas* atlas);
    static void InitializeClass();

private:
    static AtlasCallback* s_RegisterCallback;
};
} // namespace U2D
} // namespace ZorvaEngine
