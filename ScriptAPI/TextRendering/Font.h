#pragma once
// ZorvaEngine.Font: the engine font's wrapper. Scripts hear of atlas rebuilds through the class-wide event
// `atlasRebuilt`: after a dynamic font's atlas texture is rebuilt the engine calls the entry point
// "InvokeTextureRebuilt_Internal" with the font, which raises the event when it has handlers.

#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/TextRendering/UIVertex.h"

#include "Tarvik/Delegate.h"

#include <cstdint>

namespace ZorvaEngine
{
class Font final : public Object
{
    TARVIK_CLASS(Font, Object)

public:
    using AtlasRebuiltHandler = Tarvik::Action<Font*>;

    // A new empty engine font bound to this wrapper.
    Font();

    // Compare-and-exchange on the one field: safe from any thread.
    static void add_atlasRebuilt(AtlasRebuiltHandler* handler) { Tarvik::AddHandler(atlasRebuilt, handler); }
    static void remove_atlasRebuilt(AtlasRebuiltHandler* handler) { Tarvik::RemoveHandler(atlasRebuilt, handler); }

    Material* get_material();
    bool get_dynamic();
    int32_t get_fontSize();
    bool HasCharacter(int32_t c);
    // The module's extern form of the same call.
    static bool HasCharacter(Font* font, int32_t c);

    // Engine entry point.
    static void InvokeTextureRebuilt_Internal(Font* font);

    static AtlasRebuiltHandler* atlasRebuilt;
};
} // namespace ZorvaEngine
