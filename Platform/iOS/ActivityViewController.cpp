#include "Platform/iOS/ActivityViewController.h"

namespace ios
{
const std::string* ActivityViewController::valueForKey(const std::string& key) const
{
    auto it = m_Values.find(key);
    return it != m_Values.end() ? &it->second : nullptr;
}

void PopoverController::presentPopoverFromRect(const Rect& rect, View* inView, unsigned arrowDirections, bool animated)
{
    m_AnchorRect = rect;
    m_AnchorView = inView;
    m_ArrowDirections = arrowDirections;
    m_Animated = animated;
    m_Visible = true;
}

void PopoverController::dismissPopoverAnimated(bool animated)
{
    if (!m_Visible)
        return;
    m_Visible = false;
    m_Animated = animated;
    // The owner may free this popover here; nothing of it is used afterwards.
    std::function<void()> onDismiss = std::move(m_OnDismiss);
    m_OnDismiss = nullptr;
    if (onDismiss)
        onDismiss();
}
} // namespace ios
