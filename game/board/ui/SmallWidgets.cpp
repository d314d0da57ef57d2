/*
 * Writes the values it is given into the image, text and slider components that each widget's
 * fields point to, then registers the widgets' fields and methods by name with the runtime. A row
 * record arrives whole through RewardRow::Set, or just as its text through TextBinder::Bind. The
 * star bar is the one widget here that keeps its input: Setup stores the thresholds, PlaceMark
 * divides by the third and SetScore compares against all three, so Setup has to come before
 * either. SceneReloadKey polls its key every frame and works apart from the rest.
 */
#include "game/board/ui/SmallWidgets.h"

#include "game/board/model/LevelRecords.h"
#include "game/ui/menu/IndicatorWidgets.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Scene.h"
#include "ScriptAPI/Core/SceneManager.h"
#include "ScriptAPI/Core/Vector2.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Image.h"
#include "packages/ui/Slider.h"

#include "Tarvik/Format.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Game
{
using Zorva::Text::RGX_TextBase;
using ZorvaEngine::Color;

void IconLabel::SetIcon(ZorvaEngine::Sprite* sprite)
{
    Tarvik::Ref<ZorvaEngine::UI::Image> image(icon);
    image->set_sprite(nullptr);
    image->set_sprite(sprite);
}

// Changes only the sprite, the text and the icon's colour. Whether the label or the marker is
// enabled is decided by SetText alone.
void IconLabel::Set(ZorvaEngine::Sprite* sprite, Tarvik::String* text)
{
    SetIcon(sprite);
    Tarvik::Ref<RGX_TextBase>(label)->set_text(text);
    icon->set_color(Color(1.0f, 1.0f, 1.0f, 1.0f));
}

void IconLabel::SetText(Tarvik::String* text)
{
    // The marker may stand anywhere in the text and must match exactly, so "Cave [locked]" counts
    // as marked and "Cave [Locked]" does not. A null text counts as unmarked.
    const bool marked = text != nullptr && text->ToUtf8().find(kMarkerText) != std::string::npos;
    Tarvik::Ref<RGX_TextBase>(label)->set_text(text);
    // The text is written even when it is marked, and only the label component is disabled. A
    // later unmarked text therefore brings the label back, turns the marker off and restores the
    // icon.
    label->set_enabled(!marked);
    Tarvik::Ref<ZorvaEngine::Behaviour>(marker)->set_enabled(marked);
    Tarvik::Ref<ZorvaEngine::UI::Image>(icon)->set_color(Color(1.0f, 1.0f, 1.0f, marked ? 0.5f : 1.0f));
}

void IconLabel::SetVisible(bool visible)
{
    get_gameObject()->SetActive(visible);
}

void RewardRow::Set(ItemRowData* data)
{
    Tarvik::Ref<ItemRowData> row(data);
    SetIcon(row->Icon);
    // Any amount other than zero wins over the text: 5 shows "x5" even if Text is filled, and -2
    // shows "x-2".
    if (row->Amount != 0)
        SetAmount(row->Amount);
    else
        Tarvik::Ref<RGX_TextBase>(label)->set_text(row->Text);
    SetFlag(row->Flag);
}

void RewardRow::SetIcon(ZorvaEngine::Sprite* sprite)
{
    Tarvik::Ref<ZorvaEngine::UI::Image>(icon)->set_sprite(sprite);
}

void RewardRow::SetAmount(int32_t amount)
{
    // The formatter takes its arguments as objects, so the number is boxed first. The invariant
    // number format keeps the result the same under every device language: 1200 becomes "x1200".
    Tarvik::Object* args[] = {Tarvik::Box(amount)};
    Tarvik::Ref<RGX_TextBase>(label)->set_text(
        Tarvik::FormatComposite(Tarvik::InvariantNumberFormat(), kAmountFormat, args, 1));
}

void RewardRow::SetFlag(bool flag)
{
    // Both objects are switched on each call, in opposite directions, so exactly one of them is
    // left active and a row filled again with the other flag needs no reset. The label's whole
    // game object is toggled, so text written while it is hidden shows once the flag is cleared.
    Tarvik::Ref<RGX_TextBase>(label)->get_gameObject()->SetActive(!flag);
    Tarvik::Ref<ZorvaEngine::GameObject>(alternative)->SetActive(flag);
}

void RewardRow::SetVisible(bool visible)
{
    get_gameObject()->SetActive(visible);
}

void TextBinder::Bind(ItemRowData* record)
{
    Tarvik::Ref<RGX_TextBase>(label)->set_text(Tarvik::Ref<ItemRowData>(record)->Text);
}

// Only the three slots are made here; the marks themselves have to be put in before Setup walks
// them.
StarBar::StarBar() : marks(Tarvik::Array<SpriteToggle*>::New(3)) {}

void StarBar::Setup(StarThresholds* value)
{
    // Stored before the loop below, because PlaceMark reads the third threshold from this field
    // and not from a parameter.
    thresholds = value;
    Tarvik::Ref<StarThresholds> t(value);
    Tarvik::Ref<ZorvaEngine::UI::Slider> bar(slider);
    // The range is set before the value, so the zero is applied against the new maximum and not
    // one left from an earlier Setup.
    bar->set_wholeNumbers(true);
    bar->set_minValue(0.0f);
    bar->set_maxValue(static_cast<float>(t->Three));
    bar->set_value(0.0f);
    const int32_t levels[] = {t->One, t->Two, t->Three};
    for (int32_t i = 0; i < 3; ++i)
        PlaceMark((*Tarvik::Ref<Tarvik::Array<SpriteToggle*>>(marks))[i], levels[i]);
}

// Also switches the mark off, which is how Setup clears stars lit by an earlier score.
void StarBar::PlaceMark(SpriteToggle* mark, int32_t threshold)
{
    Tarvik::Ref<SpriteToggle> star(mark);
    star->SetOn(false);
    const float top = static_cast<float>(Tarvik::Ref<StarThresholds>(thresholds)->Three);
    // A level without thresholds puts every mark at the bar's start instead of dividing by zero.
    const float share = top > 0.0f ? static_cast<float>(threshold) / top : 0.0f;
    // With thresholds 1000, 2500 and 5000 on a bar 400 wide, the shares 0.2, 0.5 and 1 put the
    // marks at 80, 200 and 400. The width is read at this moment, so a bar resized later needs its
    // marks placed again.
    auto* self = Tarvik::Cast<ZorvaEngine::RectTransform>(get_transform());
    const float x = share * self->get_rect().get_width();
    Tarvik::Cast<ZorvaEngine::RectTransform>(star->get_transform())
        ->set_anchoredPosition(ZorvaEngine::Vector2(x, 0.0f));
}

void StarBar::SetScore(int32_t score)
{
    Tarvik::Ref<ZorvaEngine::UI::Slider>(slider)->set_value(static_cast<float>(score));
    Tarvik::Ref<StarThresholds> t(thresholds);
    const int32_t levels[] = {t->One, t->Two, t->Three};
    // Each mark is set on or off anew, so a lower score also puts stars out. Reaching a threshold
    // exactly is enough: 2500 against 1000, 2500 and 5000 lights two.
    for (int32_t i = 0; i < 3; ++i)
        Tarvik::Ref<SpriteToggle>((*Tarvik::Ref<Tarvik::Array<SpriteToggle*>>(marks))[i])->SetOn(score >= levels[i]);
}

void SceneReloadKey::Update()
{
    // True only in the frame the key goes down, so holding it does not reload again and again.
    if (!ZorvaEngine::Input::GetKeyDown(static_cast<ZorvaEngine::KeyCode>(key)))
        return;
    using namespace ZorvaEngine::SceneManagement;
    SceneManager::LoadScene(SceneManager::GetActiveScene().get_buildIndex(),
                            LoadSceneParameters::FromMode(LoadSceneMode::Single));
}
} // namespace Game

// The quoted names here and in the registrations below are separate from the C++ identifiers:
// renaming a member in C++ leaves the name the runtime knows it by unchanged.
TARVIK_REGISTER(Game::ItemRowData, Game::kGameImage, "Game", "ItemRowData")
{
    using Game::ItemRowData;
    r.Field("Icon", &ItemRowData::Icon);
    r.Field("Amount", &ItemRowData::Amount);
    r.Field("Flag", &ItemRowData::Flag);
    r.Field("Text", &ItemRowData::Text);
}

TARVIK_REGISTER(Game::IconLabel, Game::kGameImage, "Game", "IconLabel")
{
    using Game::IconLabel;
    r.Field("icon", &IconLabel::icon);
    r.Field("marker", &IconLabel::marker);
    r.Field("label", &IconLabel::label);
    r.Method("SetIcon", &IconLabel::SetIcon);
    r.Method("Set", &IconLabel::Set);
    r.Method("SetText", &IconLabel::SetText);
    r.Method("SetVisible", &IconLabel::SetVisible);
}

TARVIK_REGISTER(Game::RewardRow, Game::kGameImage, "Game", "RewardRow")
{
    using Game::RewardRow;
    r.Field("icon", &RewardRow::icon);
    r.Field("label", &RewardRow::label);
    r.Field("alternative", &RewardRow::alternative);
    r.Field("firstStyle", &RewardRow::firstStyle);
    r.Field("secondStyle", &RewardRow::secondStyle);
    r.Method("Set", &RewardRow::Set);
    r.Method("SetIcon", &RewardRow::SetIcon);
    r.Method("SetAmount", &RewardRow::SetAmount);
    r.Method("SetFlag", &RewardRow::SetFlag);
    r.Method("SetVisible", &RewardRow::SetVisible);
}

TARVIK_REGISTER(Game::TextBinder, Game::kGameImage, "Game", "TextBinder")
{
    r.Field("label", &Game::TextBinder::label);
    r.Method("Bind", &Game::TextBinder::Bind);
}

TARVIK_REGISTER(Game::StarBar, Game::kGameImage, "Game", "StarBar")
{
    using Game::StarBar;
    r.Field("slider", &StarBar::slider);
    r.Field("marks", &StarBar::marks);
    r.Field("thresholds", &StarBar::thresholds);
    r.Method("Setup", &StarBar::Setup);
    r.Method("PlaceMark", &StarBar::PlaceMark);
    r.Method("SetScore", &StarBar::SetScore);
}

TARVIK_REGISTER(Game::SceneReloadKey, Game::kGameImage, "Game", "SceneReloadKey")
{
    r.Field("key", &Game::SceneReloadKey::key);
    r.Method("Update", &Game::SceneReloadKey::Update);
}
