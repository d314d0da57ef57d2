#pragma once
// A scroll rect of 100 x 100 at the canvas centre (screen pixels 150..250 x 100..200) whose viewport fills
// it, with a content of a given size centred in the viewport; frames on the hand-moved clock run its late
// update.

#include "packages/ui/ScrollRect.h"
#include "packages/ui/Scrollbar.h"
#include "packages/ui/Tests/SelectableSupport.h"

#include "Runtime/BaseClasses/Object.h"

class ScrollRectTest : public SelectableTest
{
protected:
    void SetUp() override
    {
        SelectableTest::SetUp();
        SetIsWorldPlaying(true);
    }
    void TearDown() override
    {
        SetIsWorldPlaying(false);
        SelectableTest::TearDown();
    }

    ZorvaEngine::UI::ScrollRect* NewScrollRect(ZorvaEngine::Vector2 contentSize,
                                               ZorvaEngine::Vector2 viewSize = ZorvaEngine::Vector2(100, 100))
    {
        using ZorvaEngine::Vector2;
        ZorvaEngine::GameObject* scroll = UIObject("scroll", CanvasObject(), viewSize);
        ZorvaEngine::GameObject* viewport = UIObject("viewport", scroll, Vector2(0, 0));
        RectOf(viewport)->set_anchorMin(Vector2(0, 0));
        RectOf(viewport)->set_anchorMax(Vector2(1, 1));
        m_Content = UIObject("content", viewport, contentSize);
        auto* rect = scroll->AddComponent<ZorvaEngine::UI::ScrollRect>();
        rect->set_content(RectOf(m_Content));
        rect->set_viewport(RectOf(viewport));
        return rect;
    }
    ZorvaEngine::UI::PointerEventData* PointerAt(ZorvaEngine::UI::EventSystem* system, ZorvaEngine::Vector2 screen)
    {
        ZorvaEngine::UI::PointerEventData* data = Pointer(system, ZorvaEngine::UI::InputButton::Left);
        data->position = screen;
        return data;
    }
    void LateFrame(ZorvaEngine::UI::ScrollRect* rect, double seconds)
    {
        Frame(seconds);
        rect->LateUpdate();
    }
    ZorvaEngine::Vector2 ContentAt() { return RectOf(m_Content)->get_anchoredPosition(); }

    ZorvaEngine::GameObject* m_Content = nullptr;
};
