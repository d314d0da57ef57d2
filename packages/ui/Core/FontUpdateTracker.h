#pragma once
// ZorvaEngine.UI.FontUpdateTracker: which UI texts use which font, so that a dynamic font's atlas rebuild
// regenerates exactly the texts whose texture coordinates it made stale. It listens to the font's rebuilt
// event only while it tracks at least one text. Main thread only.

#include "packages/ui/Core/IndexedSet.h"

#include "ScriptAPI/TextRendering/Font.h"

#include "Tarvik/Dictionary.h"

namespace ZorvaEngine::UI
{
class Text;

class FontUpdateTracker final : public Tarvik::Object
{
    TARVIK_CLASS(FontUpdateTracker, Tarvik::Object)

public:
    static void TrackText(Text* t);
    static void UntrackText(Text* t);
    static void RebuildForFont(Font* f);

    // Made on first use; tests start it afresh by clearing both.
    static Tarvik::Dictionary<Font*, IndexedSet<Text*>*>* m_Tracked;
    static Font::AtlasRebuiltHandler* m_RebuildForFont;

private:
    static Tarvik::Dictionary<Font*, IndexedSet<Text*>*>* Tracked();
    static Font::AtlasRebuiltHandler* Handler();
};
} // namespace ZorvaEngine::UI
