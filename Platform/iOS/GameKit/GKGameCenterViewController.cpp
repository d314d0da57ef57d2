/*
 * Looks up its class record at construction to answer selector questions, and tells the delegate,
 * if one is set, that the screen was closed.
 */
#include "Platform/iOS/GameKit/GKGameCenterViewController.h"

namespace ios
{
GKGameCenterViewController::GKGameCenterViewController() : m_Class(GameKitClassOf("GKGameCenterViewController")) {}

bool GKGameCenterViewController::respondsToSelector(std::string_view selector) const
{
    return m_Class.instancesRespondToSelector(selector);
}

void GKGameCenterViewController::finish()
{
    if (m_Delegate != nullptr)
        m_Delegate->gameCenterViewControllerDidFinish(this);
}
} // namespace ios
