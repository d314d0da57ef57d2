#include "Platform/iOS/View.h"

#include "Platform/iOS/Screen.h"

#include <algorithm>

namespace ios
{
View::View(const Rect& frame)
{
    m_Layer.bounds = Rect{0.0, 0.0, frame.width, frame.height};
}

View::~View()
{
    removeFromSuperview();
    for (View* child : m_Subviews)
        child->m_Superview = nullptr;
}

void View::addSubview(View* view)
{
    if (view == nullptr || view == this)
        return;
    view->removeFromSuperview();
    view->m_Superview = this;
    m_Subviews.push_back(view);
}

void View::removeFromSuperview()
{
    if (m_Superview == nullptr)
        return;
    auto& siblings = m_Superview->m_Subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_Superview = nullptr;
}

Window::Window(const Rect& frame) : View(frame), m_Screen(Screen::mainScreen())
{
    setHidden(true);
}
} // namespace ios
