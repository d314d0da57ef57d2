/*
 * Presents a featured record as a running countdown and a character skin. Setup stores the record,
 * shows or hides the card, draws the countdown once and then subscribes UpdateCountdown to the
 * second clock, which renews the text until Unsubscribe. SetExpanded does not depend on the record
 * and only changes the card's place and its two child objects.
 */
#include "game/ui/menu/FeaturedCharacterCard.h"

#include "game/boot/SecondClock.h"
#include "game/boot/profile/ProfileRecords.h"
#include "game/ui/menu/CharacterSkinView.h"
#include "game/meta/GameTime.h"
#include "game/meta/TimeFormat.h"
#include "game/ui/menu/MenuServices.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "packages/ui/Core/Text.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <charconv>
#include <string>

namespace Game
{
using ZorvaEngine::GameObject;

namespace
{
// Accepts the name only if the whole text is one decimal int32. std::from_chars stops at the first
// character that does not fit, so the end pointer is checked too: "12" gives 12, while "12a", "
// 7", "+5", an empty text and a number out of range all raise the exception.
int32_t SkinValue(Tarvik::String* name)
{
    const std::string text = Tarvik::Ref<Tarvik::String>(name)->ToUtf8();
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        Tarvik::Throw<Tarvik::ArgumentException>(
            Tarvik::String::New(("'" + text + "' is not a character skin").c_str()));
    return value;
}
} // namespace

void FeaturedCharacterCard::Setup(FeaturedRecord* value)
{
    record = value;
    get_gameObject()->SetActive(record != nullptr);
    if (record == nullptr)
        return;
    // Drawn at once, so the card does not wait for the next tick to show the new record's time.
    UpdateCountdown(GameTime::Now());
    // Kept in a field so that Unsubscribe can hand the clock the same delegate.
    if (m_TickHandler == nullptr)
        m_TickHandler = Tarvik::Action<Tarvik::DateTime>::Create(this, &FeaturedCharacterCard::UpdateCountdown);
    Tarvik::Ref<SecondClock>(ResolveOnce(ticker))->add_Ticked(m_TickHandler);
    // Parsed before the character is checked, so a bad name raises even on a card that has no
    // character.
    const int32_t skin = SkinValue(record->get_CharacterName());
    if (ZorvaEngine::Object::op_Implicit(character))
        character->SetSkin(skin);
}

void FeaturedCharacterCard::UpdateCountdown(Tarvik::DateTime now)
{
    if (record == nullptr)
        return;
    // With an end at 12:00:00 and now at 11:58:30, the formatter gets a span of 1 minute 30
    // seconds.
    Tarvik::Ref<ZorvaEngine::UI::Text>(countdownText)->set_text(TimeFormat::Remaining(record->get_EndTime() - now));
}

void FeaturedCharacterCard::Unsubscribe()
{
    // Does nothing if no record was ever set up, which lets the home screen call it on each hide.
    if (ticker != nullptr && m_TickHandler != nullptr)
        ticker->remove_Ticked(m_TickHandler);
}

void FeaturedCharacterCard::SetExpanded(bool expanded)
{
    Tarvik::Ref<ZorvaEngine::RectTransform>(cardTransform)
        ->set_anchoredPosition(expanded ? expandedPosition : collapsedPosition);
    // The two objects get opposite states, so one call leaves exactly one of them active.
    Tarvik::Ref<GameObject>(expandedObject)->SetActive(expanded);
    Tarvik::Ref<GameObject>(collapsedObject)->SetActive(!expanded);
}
} // namespace Game

TARVIK_REGISTER(Game::FeaturedCharacterCard, Game::kGameImage, "Game", "FeaturedCharacterCard")
{
    using Game::FeaturedCharacterCard;
    r.Field("cardTransform", &FeaturedCharacterCard::cardTransform);
    r.Field("character", &FeaturedCharacterCard::character);
    r.Field("countdownText", &FeaturedCharacterCard::countdownText);
    r.Field("collapsedPosition", &FeaturedCharacterCard::collapsedPosition);
    r.Field("collapsedObject", &FeaturedCharacterCard::collapsedObject);
    r.Field("expandedPosition", &FeaturedCharacterCard::expandedPosition);
    r.Field("expandedObject", &FeaturedCharacterCard::expandedObject);
    Zorva::Kits::InjectField(r, "ticker", &FeaturedCharacterCard::ticker);
    r.Field("record", &FeaturedCharacterCard::record);
    r.Method("Setup", &FeaturedCharacterCard::Setup);
    r.Method("UpdateCountdown", &FeaturedCharacterCard::UpdateCountdown);
    r.Method("Unsubscribe", &FeaturedCharacterCard::Unsubscribe);
    r.Method("SetExpanded", &FeaturedCharacterCard::SetExpanded);
}
