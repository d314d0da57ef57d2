#pragma once
// How a native rendering plug-in follows the main display: told when the main display's surface exists,
// around each recreation of that surface and after each resolved frame, and, once the display is up, of the
// application's life cycle. RenderPluginArrayDelegate hands every call on to several delegates.

#include <memory>
#include <vector>

#include "Classes/LifeCycleListener.h"

struct ZorvaDisplaySurfaceBase;
struct RenderingSurfaceParams;

class RenderPluginDelegate : public LifeCycleListener
{
public:
    enum RenderMethod : unsigned
    {
        kOnBeforeMainDisplaySurfaceRecreate = 1u << 0,
        kOnAfterMainDisplaySurfaceRecreate = 1u << 1,
        kOnFrameResolved = 1u << 2,
    };

    unsigned RespondsTo() const override { return 0; }
    // The optional render methods this delegate implements.
    virtual unsigned RenderRespondsTo() const { return 0; }

    // Keeps the surface and subscribes the delegate for the life-cycle methods it implements.
    virtual void MainDisplayInited(ZorvaDisplaySurfaceBase* surface);
    // The delegate may change the parameters of the surface about to be made.
    virtual void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) {}
    virtual void OnAfterMainDisplaySurfaceRecreate() {}
    virtual void OnFrameResolved() {}

    ZorvaDisplaySurfaceBase* MainDisplaySurface() const { return m_MainDisplaySurface; }

private:
    ZorvaDisplaySurfaceBase* m_MainDisplaySurface = nullptr; // not owned
};

class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    typedef std::vector<std::shared_ptr<RenderPluginDelegate>> DelegateArray;

    // Every forwarded life-cycle method except did-finish-launching, which it never hears.
    unsigned RespondsTo() const override;
    unsigned RenderRespondsTo() const override;

    void MainDisplayInited(ZorvaDisplaySurfaceBase* surface) override;
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void OnAfterMainDisplaySurfaceRecreate() override;
    void OnFrameResolved() override;
    void DidBecomeActive(const ios::Notification& n) override;
    void WillResignActive(const ios::Notification& n) override;
    void DidEnterBackground(const ios::Notification& n) override;
    void WillEnterForeground(const ios::Notification& n) override;
    void WillTerminate(const ios::Notification& n) override;

    const DelegateArray& GetDelegateArray() const { return m_Delegates; }
    // A new array may be set while a call is being handed on: that pass goes on with the array it started with.
    void SetDelegateArray(DelegateArray delegates) { m_Delegates = std::move(delegates); }

private:
    DelegateArray m_Delegates;
};
