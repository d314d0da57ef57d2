#pragma once
// The application controller with only a window and the main engine view (375 x 667 points), for tests of
// shell code that asks for the main view: touches, the on-screen keyboard, sensor orientation.

#include "Classes/UI/ZorvaView.h"
#include "Classes/ZorvaAppController.h"
#include "iOS/View.h"

class MainViewHarness : public ZorvaAppController
{
public:
    MainViewHarness()
    {
        m_Window = new ios::Window(ios::Rect{0.0, 0.0, 375.0, 667.0});
        m_ZorvaView = new ZorvaView(ios::Rect{0.0, 0.0, 375.0, 667.0});
        m_ZorvaView->setCenter(ios::Point{187.5, 333.5});
        m_Window->addSubview(m_ZorvaView);
    }
    ~MainViewHarness() override
    {
        m_ZorvaView->removeFromSuperview();
        delete m_ZorvaView;
        delete m_Window;
        m_ZorvaView = nullptr;
        m_Window = nullptr;
    }
    ZorvaView& view() { return *m_ZorvaView; }
    ios::Window& window() { return *m_Window; }
};
