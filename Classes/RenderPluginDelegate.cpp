/*
 * Fans the calls one array delegate receives out to the delegates it holds. The array claims a
 * fixed set of methods for itself, and each forwarded call then asks a delegate's own mask whether
 * it wants that call. Starting the main display stores the surface and subscribes to the
 * life-cycle notifications; the array does this for itself before it passes the surface on. Calls
 * run one after another on the caller's thread, in array order.
 */
#include "Classes/RenderPluginDelegate.h"

namespace
{
// Hands a call on to every delegate that implements it, in array order. The pass walks its own copy of the
// array, which also keeps the delegates alive for the pass.
template <class Call>
void Forward(const RenderPluginArrayDelegate::DelegateArray& delegates, bool (*implements)(const RenderPluginDelegate&),
             Call call)
{
    // A delegate that changes the array during its call affects the next pass, not this one.
    const RenderPluginArrayDelegate::DelegateArray pass = delegates;
    // Null entries are allowed and skipped.
    for (const std::shared_ptr<RenderPluginDelegate>& element : pass)
        if (element != nullptr && implements(*element))
            call(*element);
}

// Life-cycle bits and render bits come from two different masks, so each kind has its own test;
// the wrong one would read an unrelated bit.
template <unsigned Bit> bool ImplementsLifeCycle(const RenderPluginDelegate& d)
{
    return (d.RespondsTo() & Bit) != 0;
}

template <unsigned Bit> bool ImplementsRender(const RenderPluginDelegate& d)
{
    return (d.RenderRespondsTo() & Bit) != 0;
}

// The required method: every delegate implements it.
bool Always(const RenderPluginDelegate&)
{
    return true;
}

// Launching is left out: the array neither subscribes to it nor hands it on.
const unsigned kForwardedLifeCycle = LifeCycleListener::kDidBecomeActive | LifeCycleListener::kWillResignActive |
                                     LifeCycleListener::kDidEnterBackground | LifeCycleListener::kWillEnterForeground |
                                     LifeCycleListener::kWillTerminate;
} // namespace

// Each call subscribes again, so it should run once for a delegate.
void RenderPluginDelegate::MainDisplayInited(ZorvaDisplaySurfaceBase* surface)
{
    m_MainDisplaySurface = surface;
    ZorvaAddLifeCycleListener(this);
}

unsigned RenderPluginArrayDelegate::RespondsTo() const
{
    // The answer does not depend on the delegates held, so one added after the subscription still
    // gets its calls.
    return kForwardedLifeCycle;
}

unsigned RenderPluginArrayDelegate::RenderRespondsTo() const
{
    return kOnBeforeMainDisplaySurfaceRecreate | kOnAfterMainDisplaySurfaceRecreate | kOnFrameResolved;
}

void RenderPluginArrayDelegate::MainDisplayInited(ZorvaDisplaySurfaceBase* surface)
{
    // The base version is named explicitly because this override replaces it; without the call the
    // array would store no surface and hear no notifications.
    RenderPluginDelegate::MainDisplayInited(surface);
    Forward(m_Delegates, &Always, [surface](RenderPluginDelegate& d) { d.MainDisplayInited(surface); });
}

void RenderPluginArrayDelegate::OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    // The delegates get the same pointer in turn, so a later one sees what an earlier one changed
    // in the parameters.
    Forward(m_Delegates, &ImplementsRender<kOnBeforeMainDisplaySurfaceRecreate>,
            [params](RenderPluginDelegate& d) { d.OnBeforeMainDisplaySurfaceRecreate(params); });
}

void RenderPluginArrayDelegate::OnAfterMainDisplaySurfaceRecreate()
{
    Forward(m_Delegates, &ImplementsRender<kOnAfterMainDisplaySurfaceRecreate>,
            [](RenderPluginDelegate& d) { d.OnAfterMainDisplaySurfaceRecreate(); });
}

void RenderPluginArrayDelegate::OnFrameResolved()
{
    Forward(m_Delegates, &ImplementsRender<kOnFrameResolved>, [](RenderPluginDelegate& d) { d.OnFrameResolved(); });
}

void RenderPluginArrayDelegate::DidBecomeActive(const ios::Notification& n)
{
    // The notification can be captured by reference, because Forward makes its calls before it
    // returns.
    Forward(m_Delegates, &ImplementsLifeCycle<kDidBecomeActive>,
            [&n](RenderPluginDelegate& d) { d.DidBecomeActive(n); });
}

void RenderPluginArrayDelegate::WillResignActive(const ios::Notification& n)
{
    Forward(m_Delegates, &ImplementsLifeCycle<kWillResignActive>,
            [&n](RenderPluginDelegate& d) { d.WillResignActive(n); });
}

void RenderPluginArrayDelegate::DidEnterBackground(const ios::Notification& n)
{
    Forward(m_Delegates, &ImplementsLifeCycle<kDidEnterBackground>,
            [&n](RenderPluginDelegate& d) { d.DidEnterBackground(n); });
}

void RenderPluginArrayDelegate::WillEnterForeground(const ios::Notification& n)
{
    Forward(m_Delegates, &ImplementsLifeCycle<kWillEnterForeground>,
            [&n](RenderPluginDelegate& d) { d.WillEnterForeground(n); });
}

void RenderPluginArrayDelegate::WillTerminate(const ios::Notification& n)
{
    // A delegate without this bit is passed over, even though the array itself was notified.
    Forward(m_Delegates, &ImplementsLifeCycle<kWillTerminate>, [&n](RenderPluginDelegate& d) { d.WillTerminate(n); });
}
