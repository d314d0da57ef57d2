/*
 * Drives a text bubble, filters typed characters and lays out reward icons; the three components
 * share no state. The validator depends on order: AddAllowed keeps the set sorted, and IsAllowed
 * relies on that for its binary search. The reward view switches all icons off before Place turns
 * on the chosen ones, so nothing from an earlier Show stays visible.
 */
#include "game/views/effects/GameComponents.h"

#include "game/meta/services/GameAudioManager.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Tweening/TweenKit.h"

#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/text/components/RGX_TextBase.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <algorithm>
#include <vector>

namespace Game
{
using ZorvaEngine::GameObject;
using ZorvaEngine::Transform;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;

void TextBubbleView::Show(Tarvik::String* text)
{
    Tarvik::Ref<Transform> scaled(body);
    // The scale is set to zero before the tween starts, so a bubble that is already at full size
    // pops in again from nothing.
    scaled->set_localScale(Vector3(0, 0, 0));
    Zorva::Kits::TweenKit::Scale(scaled.Get(), 1.0f, kPopSeconds);
    Tarvik::Ref<Zorva::Text::RGX_TextBase> text_(label);
    text_->set_text(text);
    Tarvik::Ref<ZorvaEngine::RectTransform> rect(frame);
    // The text has to be set before this line, since the preferred height follows from it. The
    // width is kept: a preferred height of 40 with a margin of 12 makes the frame 52 high.
    rect->set_sizeDelta(Vector2(rect->get_sizeDelta().x, text_->get_preferredHeight() + margin));
}

void TextBubbleView::SetSide(int32_t s)
{
    if (s == side)
        return;
    // Both branches set both objects, so one is on and the other off whatever their state was
    // before.
    if (s == 1)
    {
        Tarvik::Ref<GameObject>(sideA)->SetActive(false);
        Tarvik::Ref<GameObject>(sideB)->SetActive(true);
    }
    else if (s == 4)
    {
        Tarvik::Ref<GameObject>(sideA)->SetActive(true);
        Tarvik::Ref<GameObject>(sideB)->SetActive(false);
    }
}

bool CharacterSetValidator::IsAllowed(char16_t unit)
{
    // A null or empty set admits nothing. The check also keeps the code below from taking the
    // address of element 0 in an empty array.
    if (allowed == nullptr || allowed->Length() == 0)
        return false;
    const char16_t* begin = &(*allowed)[0];
    // Binary search needs ascending order. AddAllowed provides it, but an array assigned directly
    // to the field must already be sorted.
    return std::binary_search(begin, begin + allowed->Length(), unit);
}

// Both references are changed only when the character is accepted; on a rejection the text and the
// caret stay as they were. A null text counts as empty, and the caller's pointer is swapped for a
// newly built string.
char16_t CharacterSetValidator::Validate(Tarvik::String*& text, int32_t& position, char16_t unit)
{
    const int32_t length = text != nullptr ? text->Length() : 0;
    if (length > maxLength || !IsAllowed(unit))
        return 0;
    ++position;
    text = Tarvik::String::Concat(text != nullptr ? text : Tarvik::String::New(""), Tarvik::String::NewUtf16(&unit, 1));
    return unit;
}

// Merges the new characters into the set: "ac" plus "ba" becomes "abc". Null on either side counts
// as empty, and the result goes into a new array, so neither source array is altered.
void CharacterSetValidator::AddAllowed(Tarvik::Array<char16_t>* characters)
{
    std::vector<char16_t> merged;
    for (int32_t i = 0; allowed != nullptr && i < allowed->Length(); ++i)
        merged.push_back((*allowed)[i]);
    for (int32_t i = 0; characters != nullptr && i < characters->Length(); ++i)
        merged.push_back((*characters)[i]);
    std::sort(merged.begin(), merged.end());
    // Unique drops only neighbouring duplicates, so it works on the whole set only because the
    // sort came first.
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    auto* result = Tarvik::Array<char16_t>::New(int32_t(merged.size()));
    for (size_t i = 0; i < merged.size(); ++i)
        (*result)[int32_t(i)] = merged[i];
    allowed = result;
}

void RewardSlotsView::Place(int32_t id, Transform* slot)
{
    // The reward id is used directly as the index into the icons, so each id needs an icon at that
    // position.
    Tarvik::Ref<GameObject> icon((*Tarvik::Ref<Tarvik::Array<GameObject*>>(icons))[id]);
    icon->SetActive(true);
    Tarvik::Ref<Transform> t(icon->get_transform());
    // Local position and scale are relative to the parent, so the slot becomes the parent before
    // they are reset; the icon then sits at the slot's origin at normal size.
    t->SetParent(slot);
    t->set_localPosition(Vector3(0, 0, 0));
    t->set_localScale(Vector3(1, 1, 1));
}

// Lays out one icon per id, then plays the sound and the animation, which also happens for an
// empty list that shows no icon. With three slots and the ids 1, 2, 3, id 2 goes to slot 1, id 3
// to slot 0 and id 1 to slot 2.
void RewardSlotsView::Show(Tarvik::List<int32_t>* rewardIds)
{
    // Works on a copy, because the ids are erased and sorted below and the caller's list must not
    // change.
    std::vector<int32_t> ids;
    for (int32_t id : *Tarvik::Ref<Tarvik::List<int32_t>>(rewardIds))
        ids.push_back(id);
    Tarvik::Ref<Tarvik::Array<GameObject*>> all(icons);
    for (int32_t i = 0; i < all->Length(); ++i)
        Tarvik::Ref<GameObject>((*all)[i])->SetActive(false);
    // A lone reward goes to its own transform whatever its id, so the middle rule does not apply
    // to it.
    if (ids.size() == 1)
        Place(ids[0], singleSlot);
    else
    {
        Tarvik::Ref<Tarvik::Array<Transform*>> slotArray(slots);
        std::vector<Transform*> free;
        for (int32_t i = 0; i < slotArray->Length(); ++i)
            free.push_back((*slotArray)[i]);
        const auto middle = std::find(ids.begin(), ids.end(), kMiddleId);
        if (middle != ids.end())
        {
            // Slot 1 is taken out of the free list together with the id, otherwise the loop below
            // would put a second icon there. This branch needs at least two slots.
            Place(kMiddleId, (*slotArray)[1]);
            ids.erase(middle);
            free.erase(std::find(free.begin(), free.end(), (*slotArray)[1]));
        }
        std::sort(ids.begin(), ids.end());
        size_t next = 0;
        // The sort is ascending, so the walk runs backwards to hand the first free slot to the
        // highest id.
        for (auto id = ids.rbegin(); id != ids.rend(); ++id)
        {
            // More ids than slots: the slot list's index fault, as a script exception.
            Transform* slot = next < free.size() ? free[next] : (*slotArray)[slotArray->Length()];
            ++next;
            Place(*id, slot);
        }
    }
    GameAudioManager::PlaySound(Tarvik::String::New(kRewardSound), 0, 1.0f);
    Tarvik::Ref<ZorvaEngine::Animation>(animation)->Play();
}

void RewardSlotsView::Hide()
{
    Tarvik::Ref<ZorvaEngine::Animation>(animation)->Stop();
    Tarvik::Ref<Tarvik::Array<GameObject*>> all(icons);
    // The icons are only switched off; they stay children of their slots until a later Place moves
    // them.
    for (int32_t i = 0; i < all->Length(); ++i)
        Tarvik::Ref<GameObject>((*all)[i])->SetActive(false);
}
} // namespace Game

TARVIK_REGISTER(Game::TextBubbleView, Game::kGameImage, "Game", "TextBubbleView")
{
    using Game::TextBubbleView;
    r.Field("body", &TextBubbleView::body);
    r.Field("margin", &TextBubbleView::margin);
    r.Field("label", &TextBubbleView::label);
    r.Field("frame", &TextBubbleView::frame);
    r.Field("sideA", &TextBubbleView::sideA);
    r.Field("sideB", &TextBubbleView::sideB);
    r.Field("side", &TextBubbleView::side);
    r.Method("Show", &TextBubbleView::Show);
    r.Method("SetSide", &TextBubbleView::SetSide);
}

TARVIK_REGISTER(Game::CharacterSetValidator, Game::kGameImage, "Game", "CharacterSetValidator")
{
    using Game::CharacterSetValidator;
    r.Constructor<>();
    r.Field("allowed", &CharacterSetValidator::allowed);
    r.Field("maxLength", &CharacterSetValidator::maxLength);
    r.Method("AddAllowed", &CharacterSetValidator::AddAllowed);
}

TARVIK_REGISTER(Game::RewardSlotsView, Game::kGameImage, "Game", "RewardSlotsView")
{
    using Game::RewardSlotsView;
    r.Field("animation", &RewardSlotsView::animation);
    r.Field("icons", &RewardSlotsView::icons);
    r.Field("slots", &RewardSlotsView::slots);
    r.Field("singleSlot", &RewardSlotsView::singleSlot);
    r.Method("get_Id", &RewardSlotsView::get_Id);
    r.Method("Show", &RewardSlotsView::Show);
    r.Method("Hide", &RewardSlotsView::Hide);
}
