#pragma once
// The cards of the quest list: one per timed quest, with the pictures of its kind and tier, a description
// formatted with its target, its progress as text and bar, and the objects that show its status (new,
// active, completed, claimed). The variant card has a fourth picture, one label fewer and its own status
// objects; the icon view shows only a quest's status objects and three of its pictures. Every picture comes
// from the quest sprite service the list hands over.

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"

#include <cstdint>

namespace ZorvaEngine
{
class GameObject;
namespace Events
{
class EventCallback;
}
namespace UI
{
class Button;
class Image;
} // namespace UI
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class QuestSpriteProvider;
class TimedQuest;

// What a card reads of a quest: the kind is what the quest counts (its type and its target), the template's
// id describes it, and its tier picks the tier pictures.
struct QuestCardFacts
{
    int32_t typeId;
    int32_t targetId;
    int32_t descriptionId;
    int32_t targetAmount;
    int32_t progress;
    int32_t state;
    int32_t tier;

    static QuestCardFacts Of(TimedQuest* quest);
};

class QuestCardView : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(QuestCardView, ZorvaEngine::MonoBehaviour)

public:
    static constexpr const char* kDescriptionPrefix = "quest.description.";
    static constexpr const char* kLabelAKey = "quest.card.goal";
    static constexpr const char* kLabelBKey = "quest.card.reward";
    static constexpr const char* kSeparator = "/";

    void OnEnable();
    void OnDisable();
    void OnClick();
    void add_Clicked(Tarvik::Action<TimedQuest*>* h) { Tarvik::AddHandler(Clicked, h); }
    void remove_Clicked(Tarvik::Action<TimedQuest*>* h) { Tarvik::RemoveHandler(Clicked, h); }
    TimedQuest* get_Quest() { return quest; }
    void set_Quest(TimedQuest* value) { quest = value; }

    void Show(TimedQuest* shown, QuestSpriteProvider* sprites);
    void Hide();
    void SetProgress(int32_t current, int32_t target);
    void SetState(int32_t state);

    virtual void ApplyIcons(TimedQuest* shown);
    virtual void ApplyTexts(TimedQuest* shown);
    virtual void ApplyState(int32_t state);

    Tarvik::Action<TimedQuest*>* Clicked = nullptr;
    TimedQuest* quest = nullptr;
    ZorvaEngine::GameObject* stateObjectA = nullptr;
    ZorvaEngine::GameObject* stateObjectB = nullptr;
    ZorvaEngine::GameObject* stateObjectC = nullptr;
    ZorvaEngine::GameObject* stateObjectD = nullptr;
    ZorvaEngine::GameObject* stateObjectE = nullptr;
    Zorva::Text::RGX_TextBase* labelA = nullptr;
    Zorva::Text::RGX_TextBase* description = nullptr;
    Zorva::Text::RGX_TextBase* labelB = nullptr;
    Zorva::Text::RGX_TextBase* progressText = nullptr;
    ZorvaEngine::UI::Image* targetImage = nullptr;
    ZorvaEngine::UI::Image* typeImage = nullptr;
    ZorvaEngine::UI::Image* typeImage2 = nullptr;
    ZorvaEngine::UI::Image* progressFill = nullptr;
    ZorvaEngine::UI::Button* button = nullptr;
    QuestSpriteProvider* resolver = nullptr;

protected:
    // The description: the localised format of the key made from the id, filled with the target amount.
    void SetDescription(int32_t keyId, int32_t amount);

private:
    ZorvaEngine::Events::EventCallback* m_Click = nullptr;
};

class QuestCardVariantView final : public QuestCardView
{
    TARVIK_CLASS(QuestCardVariantView, QuestCardView)

public:
    void ApplyIcons(TimedQuest* shown) override;
    void ApplyTexts(TimedQuest* shown) override;
    void ApplyState(int32_t state) override;

    ZorvaEngine::UI::Image* extraImage = nullptr;
};

class QuestIconView final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(QuestIconView, ZorvaEngine::MonoBehaviour)

public:
    void Show(TimedQuest* shown, QuestSpriteProvider* sprites);

    ZorvaEngine::GameObject* stateObject2 = nullptr;
    ZorvaEngine::GameObject* stateObject1 = nullptr;
    ZorvaEngine::GameObject* stateObject0 = nullptr;
    ZorvaEngine::UI::Image* imageA = nullptr;
    ZorvaEngine::UI::Image* imageB = nullptr;
    ZorvaEngine::UI::Image* imageC = nullptr;
};
} // namespace Game
