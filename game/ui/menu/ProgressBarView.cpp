/*
 * Turns an experience range into a bar's fill, sprite, tip and label, and passes the result on to
 * the character's mood. Start measures the bar, Setup stores where this step begins and how much
 * it adds, and SetProgress then moves the fill between those two points. Setup and an unlocked
 * SetProgress both hand over to ApplyComplete, which picks the looks from the current fill and
 * fullLocked.
 */
#include "game/ui/menu/ProgressBarView.h"

#include "game/ui/menu/CharacterSkinView.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Image.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace Game::Menu
{
void ProgressBarView::Start()
{
    ZorvaEngine::UI::Image* image = Tarvik::Ref<ZorvaEngine::UI::Image>(fillImage).operator->();
    // Measured once and kept, so a later resize of the bar does not reach the tip. Until Start has
    // run the width is 0 and SetProgress puts the tip at x 0.
    barWidth = Tarvik::Cast<ZorvaEngine::RectTransform>(image->get_transform())->get_rect().get_width();
}

void ProgressBarView::Setup(ProgressBarSetup setup)
{
    // The bar starts where it stood before the step: current 70, step 20 and total 100 give 0.5
    // and 0.2, so SetProgress(0.5) fills to 0.6 and SetProgress(1) to 0.7.
    startFraction = float(setup.current - setup.step) / float(setup.total);
    stepFraction = float(setup.step) / float(setup.total);
    ZorvaEngine::UI::Image* image = Tarvik::Ref<ZorvaEngine::UI::Image>(fillImage).operator->();
    image->set_fillAmount(setup.full ? 1.0f : startFraction);
    Tarvik::Ref<CharacterSkinView>(character)->SetVisible(true, setup.showExtra);
    // Must be set before ApplyComplete, which reads it: a full bar has a fill of 1 and would
    // otherwise get the complete look and the happy character.
    fullLocked = setup.full;
    ApplyComplete(ZorvaEngine::Mathf::Approximately(image->get_fillAmount(), 1.0f));
    get_gameObject()->SetActive(setup.visible);
}

void ProgressBarView::SetProgress(float x)
{
    if (fullLocked)
        return;
    ZorvaEngine::UI::Image* image = Tarvik::Ref<ZorvaEngine::UI::Image>(fillImage).operator->();
    image->set_fillAmount(startFraction + stepFraction * x);
    // Read back rather than computed again, because the image clamps its fill: the tip and the
    // test for completeness follow what is drawn.
    const float fill = image->get_fillAmount();
    ZorvaEngine::RectTransform* marker = Tarvik::Ref<ZorvaEngine::RectTransform>(tip).operator->();
    marker->set_anchoredPosition(ZorvaEngine::Vector2(fill * barWidth, 0.0f));
    marker->get_gameObject()->SetActive(fill >= kTipLow && fill <= kTipHigh);
    ApplyComplete(ZorvaEngine::Mathf::Approximately(fill, 1.0f));
}

// A locked bar keeps its label and takes the full sprite whatever is passed, without
// completeObject or the happy look. An unlocked one swaps the label for completeObject when
// complete.
void ProgressBarView::ApplyComplete(bool complete)
{
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(label)->get_gameObject()->SetActive(!complete || fullLocked);
    Tarvik::Ref<ZorvaEngine::Component>(completeObject)->get_gameObject()->SetActive(complete && !fullLocked);
    Tarvik::Ref<ZorvaEngine::UI::Image>(fillImage)->set_sprite(complete || fullLocked ? fullSprite : partialSprite);
    Tarvik::Ref<CharacterSkinView>(character)->SetHappy(complete && !fullLocked);
}

void ProgressBarView::SetLabel(Tarvik::String* text)
{
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(label)->set_text(text);
}

void ProgressBarView::ResetMood()
{
    Tarvik::Ref<CharacterSkinView>(character)->SetHappy(false);
}
} // namespace Game::Menu

TARVIK_REGISTER(Game::Menu::ProgressBarView, Game::kGameImage, "Game.Menu", "ProgressBarView")
{
    using Game::Menu::ProgressBarView;
    r.Field("characterId", &ProgressBarView::characterId);
    r.Field("character", &ProgressBarView::character);
    r.Field("fillImage", &ProgressBarView::fillImage);
    r.Field("partialSprite", &ProgressBarView::partialSprite);
    r.Field("fullSprite", &ProgressBarView::fullSprite);
    r.Field("tip", &ProgressBarView::tip);
    r.Field("label", &ProgressBarView::label);
    r.Field("completeObject", &ProgressBarView::completeObject);
    r.Field("startFraction", &ProgressBarView::startFraction);
    r.Field("stepFraction", &ProgressBarView::stepFraction);
    r.Field("barWidth", &ProgressBarView::barWidth);
    r.Field("fullLocked", &ProgressBarView::fullLocked);
    r.Method("get_CharacterId", &ProgressBarView::get_CharacterId);
    r.Method("Start", &ProgressBarView::Start);
    r.Method("SetProgress", &ProgressBarView::SetProgress);
    r.Method("ApplyComplete", &ProgressBarView::ApplyComplete);
    r.Method("SetLabel", &ProgressBarView::SetLabel);
    r.Method("ResetMood", &ProgressBarView::ResetMood);
}
