#pragma once
// Window 27: comic pages side by side on a strip that swipes move page by page. A comic seen for the first
// time plays its panels one after another and closes only once they are all shown (a tap shows them at
// once); it is then marked seen in the profile. A comic shown again appears whole and closes on a tap.

#include "game/ui/windows/WindowBase.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine
{
class RectTransform;
}

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class ComicPage;
class PlayerProfile;

class ComicsWindowArgs final : public Tarvik::Object
{
    TARVIK_CLASS(ComicsWindowArgs, Tarvik::Object)

public:
    ComicsWindowArgs();

    bool firstTime = false;
    // Page prefabs, in strip order.
    Tarvik::List<ComicPage*>* pages = nullptr;
};

class ComicsWindow final : public WindowBase
{
    TARVIK_CLASS(ComicsWindow, WindowBase)

public:
    static constexpr int32_t kId = 27;
    static constexpr float kMoveSeconds = 0.5f;
    // Title of one page or of a first showing, and of several pages.
    static constexpr const char* kSingleTitleKey = "comics.title";
    static constexpr const char* kPagesTitleKey = "comics.title.pages";

    int32_t get_Id() override { return kId; }

    void OnPageTapped();
    void OnPageSwiped(ZorvaEngine::Vector2Int direction);
    void OnPageCompleted();
    void OnMoveDone() { moving = false; }

    ZorvaEngine::RectTransform* strip = nullptr;
    ZorvaEngine::RectTransform* viewport = nullptr;
    Zorva::Text::RGX_TextBase* titleText = nullptr;
    PlayerProfile* profile = nullptr;
    ComicsWindowArgs* args = nullptr;
    Tarvik::List<ComicPage*>* pages = nullptr;
    bool closable = false;
    bool moving = false;

protected:
    // The setup: a null argument is a null reference, another record an invalid cast.
    void OnBeforeShow(Tarvik::Object* arguments) override;
    void OnShown() override;
    void OnHiding() override;

private:
    void SetTitle(const char* key);
    void MakeHandlers();

    Tarvik::Action<>* m_Tapped = nullptr;
    Tarvik::Action<ZorvaEngine::Vector2Int>* m_Swiped = nullptr;
    Tarvik::Action<>* m_Completed = nullptr;
    Tarvik::Action<>* m_MoveDone = nullptr;
};
} // namespace Game
