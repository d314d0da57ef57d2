/*
 * Maps each font in use to the set of texts that show it, and passes a font's atlas rebuild on to
 * those texts. TrackText and UntrackText keep two things in step: a font has an entry only while
 * it has texts, and the handler is subscribed only while the map has entries. Both look the text
 * up by its current font, so a text must be untracked before its font changes and tracked again
 * afterwards.
 */
#include "packages/ui/Core/FontUpdateTracker.h"

#include "packages/ui/Core/Text.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine::UI
{
Tarvik::Dictionary<Font*, IndexedSet<Text*>*>* FontUpdateTracker::m_Tracked = nullptr;
Font::AtlasRebuiltHandler* FontUpdateTracker::m_RebuildForFont = nullptr;

Tarvik::Dictionary<Font*, IndexedSet<Text*>*>* FontUpdateTracker::Tracked()
{
    if (m_Tracked == nullptr)
        m_Tracked = Tarvik::New<Tarvik::Dictionary<Font*, IndexedSet<Text*>*>>();
    return m_Tracked;
}

// The handler is made once and kept, so that UntrackText removes the very object that TrackText
// added.
Font::AtlasRebuiltHandler* FontUpdateTracker::Handler()
{
    if (m_RebuildForFont == nullptr)
        m_RebuildForFont =
            Font::AtlasRebuiltHandler::Create<Font::AtlasRebuiltHandler>(&FontUpdateTracker::RebuildForFont);
    return m_RebuildForFont;
}

void FontUpdateTracker::TrackText(Text* t)
{
    if (t == nullptr)
        return;
    Font* font = t->get_font();
    // A text without a live font has no atlas to wait for and is not tracked.
    if (!ZorvaEngine::Object::op_Implicit(font))
        return;
    IndexedSet<Text*>* texts = nullptr;
    if (Tracked()->TryGetValue(font, texts))
    {
        // The font is already known, so the subscription exists; tracking the same text twice has
        // no further effect.
        texts->AddUnique(t);
        return;
    }
    // Tested before the new entry is added: an empty map means this is the first font and the
    // event has no subscription yet. After the Add the count would be 1 and the test would fail.
    if (Tracked()->Count() == 0)
        Font::add_atlasRebuilt(Handler());
    texts = Tarvik::New<IndexedSet<Text*>>();
    Tracked()->Add(font, texts);
    texts->AddUnique(t);
}

void FontUpdateTracker::UntrackText(Text* t)
{
    if (t == nullptr)
        return;
    // This must still be the font the text was tracked under; otherwise the lookup misses and the
    // text stays in the old font's set.
    Font* font = t->get_font();
    if (!ZorvaEngine::Object::op_Implicit(font))
        return;
    IndexedSet<Text*>* texts = nullptr;
    if (!Tracked()->TryGetValue(font, texts))
        return;
    texts->Remove(t);
    if (texts->get_Count() != 0)
        return;
    // The last text of a font takes the font's entry with it, and the last font takes the
    // subscription. With two fonts in use, emptying one leaves the handler in place for the other.
    Tracked()->Remove(font);
    if (Tracked()->Count() == 0)
        Font::remove_atlasRebuilt(Handler());
}

// Reads m_Tracked directly, so an event arriving before anything is tracked does not create the
// map. Fonts without an entry are ignored.
void FontUpdateTracker::RebuildForFont(Font* f)
{
    IndexedSet<Text*>* texts = nullptr;
    if (m_Tracked == nullptr || !m_Tracked->TryGetValue(f, texts) || texts == nullptr)
        return;
    // A text may untrack itself while it regenerates; walk a copy.
    Tarvik::List<Text*>* copy = Tarvik::New<Tarvik::List<Text*>>();
    for (int32_t i = 0; i < texts->get_Count(); ++i)
        copy->Add(texts->get_Item(i));
    // The copy is fixed, so a text that is untracked by an earlier call in this loop is still
    // notified.
    for (int32_t i = 0; i < copy->Count(); ++i)
        (*copy)[i]->FontTextureChanged();
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER(ZorvaEngine::UI::FontUpdateTracker, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "FontUpdateTracker")
{
    using ZorvaEngine::UI::FontUpdateTracker;
    constexpr uint32_t kPrivateStatic = Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static;
    r.StaticField("m_Tracked", &FontUpdateTracker::m_Tracked).Flags(kPrivateStatic);
    r.StaticField("m_RebuildForFont", &FontUpdateTracker::m_RebuildForFont).Flags(kPrivateStatic);
    r.Method("TrackText", &FontUpdateTracker::TrackText);
    r.Method("UntrackText", &FontUpdateTracker::UntrackText);
    r.Method("RebuildForFont", &FontUpdateTracker::RebuildForFont);
}
