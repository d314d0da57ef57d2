/*
 * Fills the cards and icons of timed quests. Each view reduces a quest to a QuestCardFacts
 * snapshot and sets pictures, texts and state objects from it, so a quest that changes later needs
 * another call to be seen. QuestCardView::Show runs the steps in a fixed order, and the variant
 * card overrides three of them while sharing the rest. The sprite provider is stored before the
 * icon step, which reads it from the field. A click goes out through Clicked with the quest the
 * card holds.
 */
#include "game/ui/battle/QuestCards.h"

#include "game/meta/rewards/RewardSprites.h"
#include "game/meta/timedquests/TimedQuest.h"
#include "game/ui/UiObjects.h"
#include "game/util/GameImage.h"
#include "packages/text/components/RGX_TextBase.h"

#include "Platform/Kits/Localization/LocalizationTable.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ListenerCall.h"
#include "packages/ui/Button.h"
#include "packages/ui/Image.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
using ZorvaEngine::Events::EventCallback;
using ZorvaEngine::UI::Image;

namespace
{
using UiObjects::SetText;

// For texts without an argument; SetDescription calls the table itself because it also passes an
// amount.
Tarvik::String* Localised(const char* key)
{
    return Zorva::Kits::LocalizationTable::Text(key);
}
} // namespace

// The values are matched to the fields by position, and all are int32_t, so a swapped pair would
// still compile. typeId and targetId both take the quest type.
QuestCardFacts QuestCardFacts::Of(TimedQuest* quest)
{
    Tarvik::Ref<TimedQuest> q(quest);
    TimedQuestState* state = Tarvik::Ref<TimedQuestState>(q->get_State()).operator->();
    // A state without a template gives id 0, and the variant card then looks up
    // "quest.description.0".
    const int32_t templateId = state->Template != nullptr ? state->Template->Id : 0;
    return QuestCardFacts{q->get_QuestType(), q->get_QuestType(), templateId, q->get_Target(),
                          q->get_Progress(),  q->get_Status(),    state->Tier};
}

// The call is created once and kept, so OnDisable can remove the very object that was added here.
// Adding and removing in pairs keeps one click from being reported twice after the card is
// switched off and on.
void QuestCardView::OnEnable()
{
    if (m_Click == nullptr)
        m_Click = EventCallback::Create<EventCallback>(this, &QuestCardView::OnClick);
    Tarvik::Ref<ZorvaEngine::UI::Button>(button)->get_onClick()->AddListener(m_Click);
}

void QuestCardView::OnDisable()
{
    if (m_Click != nullptr)
        Tarvik::Ref<ZorvaEngine::UI::Button>(button)->get_onClick()->RemoveListener(m_Click);
}

// Passes on whatever quest is set at the time of the click, which is null after Hide until a new
// one is set.
void QuestCardView::OnClick()
{
    if (Clicked != nullptr)
        Clicked->Invoke(quest);
}

// The resolver has to be set before ApplyIcons, which takes no provider of its own. The object is
// activated last, so the card is already filled when it appears.
void QuestCardView::Show(TimedQuest* shown, QuestSpriteProvider* sprites)
{
    resolver = sprites;
    quest = shown;
    const QuestCardFacts facts = QuestCardFacts::Of(shown);
    SetProgress(facts.progress, facts.targetAmount);
    ApplyIcons(shown);
    ApplyTexts(shown);
    SetState(facts.state);
    get_gameObject()->SetActive(true);
}

// Clears only the quest; the resolver, texts and pictures stay as they were until the next Show
// replaces them.
void QuestCardView::Hide()
{
    quest = nullptr;
    get_gameObject()->SetActive(false);
}

// For 3 of 12 the text is "3/12" and the fill 0.25. The casts matter, as whole-number division
// would give 0 for all unfinished progress. The text is not capped, so 15 of 12 reads "15/12".
void QuestCardView::SetProgress(int32_t current, int32_t target)
{
    SetText(progressText, Tarvik::String::New(std::to_string(current) + kSeparator + std::to_string(target)));
    // A target of 0 divides to infinity or NaN; the image keeps its fill within 0 to 1.
    Tarvik::Ref<Image>(progressFill)->set_fillAmount(float(current) / float(target));
}

// Sets the two objects that both kinds of card treat alike, then leaves the rest to the virtual
// ApplyState. On the plain card state 0 shows C, state 1 shows B and E, state 2 shows D and state
// 3 shows E.
void QuestCardView::SetState(int32_t state)
{
    UiObjects::SetActive(stateObjectD, state == 2);
    UiObjects::SetActive(stateObjectE, state == 1 || state == 3);
    ApplyState(state);
}

// One type picture is looked up and used in two images, while targetImage gets the tier picture.
void QuestCardView::ApplyIcons(TimedQuest* shown)
{
    const QuestCardFacts facts = QuestCardFacts::Of(shown);
    Tarvik::Ref<QuestSpriteProvider> sprites(resolver);
    ZorvaEngine::Sprite* type = sprites->TypeSprite(facts.typeId);
    Tarvik::Ref<Image>(typeImage)->set_sprite(type);
    Tarvik::Ref<Image>(typeImage2)->set_sprite(type);
    Tarvik::Ref<Image>(targetImage)->set_sprite(sprites->TierSprite(facts.tier));
}

// With id 4 and amount 20 the key is "quest.description.4" and the text is formatted with 20. The
// amount is boxed because the table takes its argument as an object.
void QuestCardView::SetDescription(int32_t keyId, int32_t amount)
{
    const std::string key = std::string(kDescriptionPrefix) + std::to_string(keyId);
    SetText(description, Zorva::Kits::LocalizationTable::Text(key.c_str(), Tarvik::Box(amount)));
}

// The description key uses targetId, which holds the quest type, so plain cards of the same type
// share one text and differ only in the amount.
void QuestCardView::ApplyTexts(TimedQuest* shown)
{
    const QuestCardFacts facts = QuestCardFacts::Of(shown);
    SetDescription(facts.targetId, facts.targetAmount);
    SetText(labelA, Localised(kLabelAKey));
    SetText(labelB, Localised(kLabelBKey));
}

// Object A stays off in all states of the plain card; the variant is the one that shows it.
void QuestCardView::ApplyState(int32_t state)
{
    UiObjects::SetActive(stateObjectB, state == 1);
    UiObjects::SetActive(stateObjectA, false);
    UiObjects::SetActive(stateObjectC, state == 0);
}

// The base step fills the three shared pictures first. The extra image then gets the second kind
// of tier picture, the same kind QuestIconView uses for imageA.
void QuestCardVariantView::ApplyIcons(TimedQuest* shown)
{
    QuestCardView::ApplyIcons(shown);
    Tarvik::Ref<Image>(extraImage)
        ->set_sprite(Tarvik::Ref<QuestSpriteProvider>(resolver)->TierSpriteB(QuestCardFacts::Of(shown).tier));
}

// Does not call the base step, so labelB is left alone. The description goes by template id: for
// template 7 of type 2 this card looks up "quest.description.7", where the plain card would use
// "quest.description.2".
void QuestCardVariantView::ApplyTexts(TimedQuest* shown)
{
    const QuestCardFacts facts = QuestCardFacts::Of(shown);
    SetDescription(facts.descriptionId, facts.targetAmount);
    SetText(labelA, Localised(kLabelAKey));
}

// Together with SetState, state 1 shows B and E, state 2 shows B and D, state 3 shows A and E, and
// state 0 shows none of these. Object C is not touched here and keeps the activity it had.
void QuestCardVariantView::ApplyState(int32_t state)
{
    UiObjects::SetActive(stateObjectB, state == 1 || state == 2);
    UiObjects::SetActive(stateObjectA, state == 3);
}

// State 3 matches none of the three objects, so all of them are off then. Unlike the card, this
// view keeps neither quest nor provider and does not activate itself.
void QuestIconView::Show(TimedQuest* shown, QuestSpriteProvider* sprites)
{
    const QuestCardFacts facts = QuestCardFacts::Of(shown);
    UiObjects::SetActive(stateObject2, facts.state == 2);
    UiObjects::SetActive(stateObject1, facts.state == 1);
    UiObjects::SetActive(stateObject0, facts.state == 0);
    Tarvik::Ref<QuestSpriteProvider> resolver(sprites);
    Tarvik::Ref<Image>(imageA)->set_sprite(resolver->TierSpriteB(facts.tier));
    ZorvaEngine::Sprite* type = resolver->TypeSprite(facts.typeId);
    Tarvik::Ref<Image>(imageB)->set_sprite(type);
    Tarvik::Ref<Image>(imageC)->set_sprite(type);
}
} // namespace Game

// ApplyIcons, ApplyTexts and ApplyState are virtual, so calls through these member pointers reach
// the variant's overrides on a variant card.
TARVIK_REGISTER(Game::QuestCardView, Game::kGameImage, "Game", "QuestCardView")
{
    using Game::QuestCardView;
    r.Field("Clicked", &QuestCardView::Clicked);
    r.Field("quest", &QuestCardView::quest);
    r.Field("stateObjectA", &QuestCardView::stateObjectA);
    r.Field("stateObjectB", &QuestCardView::stateObjectB);
    r.Field("stateObjectC", &QuestCardView::stateObjectC);
    r.Field("stateObjectD", &QuestCardView::stateObjectD);
    r.Field("stateObjectE", &QuestCardView::stateObjectE);
    r.Field("labelA", &QuestCardView::labelA);
    r.Field("description", &QuestCardView::description);
    r.Field("labelB", &QuestCardView::labelB);
    r.Field("progressText", &QuestCardView::progressText);
    r.Field("targetImage", &QuestCardView::targetImage);
    r.Field("typeImage", &QuestCardView::typeImage);
    r.Field("typeImage2", &QuestCardView::typeImage2);
    r.Field("progressFill", &QuestCardView::progressFill);
    r.Field("button", &QuestCardView::button);
    r.Field("resolver", &QuestCardView::resolver);
    r.Method("OnEnable", &QuestCardView::OnEnable);
    r.Method("OnDisable", &QuestCardView::OnDisable);
    r.Method("OnClick", &QuestCardView::OnClick);
    r.Method("add_Clicked", &QuestCardView::add_Clicked);
    r.Method("remove_Clicked", &QuestCardView::remove_Clicked);
    r.Method("get_Quest", &QuestCardView::get_Quest);
    r.Method("set_Quest", &QuestCardView::set_Quest);
    r.Method("Show", &QuestCardView::Show);
    r.Method("Hide", &QuestCardView::Hide);
    r.Method("SetProgress", &QuestCardView::SetProgress);
    r.Method("SetState", &QuestCardView::SetState);
    r.Method("ApplyIcons", &QuestCardView::ApplyIcons);
    r.Method("ApplyTexts", &QuestCardView::ApplyTexts);
    r.Method("ApplyState", &QuestCardView::ApplyState);
}

// Only the added field is listed; the overridden steps are already covered by the base class's
// registration.
TARVIK_REGISTER(Game::QuestCardVariantView, Game::kGameImage, "Game", "QuestCardVariantView")
{
    r.Field("extraImage", &Game::QuestCardVariantView::extraImage);
}

TARVIK_REGISTER(Game::QuestIconView, Game::kGameImage, "Game", "QuestIconView")
{
    using Game::QuestIconView;
    r.Field("stateObject2", &QuestIconView::stateObject2);
    r.Field("stateObject1", &QuestIconView::stateObject1);
    r.Field("stateObject0", &QuestIconView::stateObject0);
    r.Field("imageA", &QuestIconView::imageA);
    r.Field("imageB", &QuestIconView::imageB);
    r.Field("imageC", &QuestIconView::imageC);
    r.Method("Show", &QuestIconView::Show);
}
