#pragma once
// The views the engine renders into. ZorvaRenderingView is the base of every such view; its layer kind
// follows the rendering interface chosen at launch. ZorvaView is the main engine view: it reports its pixel
// size, content orientation and safe area to the engine, decides when the main display's surface must be
// rebuilt and rebuilds it, and follows interface rotations.

#include "iOS/View.h"

#include <cstdint>
#include <vector>

namespace ios
{
struct KeyCommand;
}

class ZorvaRenderingView : public ios::View
{
public:
    // A view made after InitializeForAPI chose the Metal layer class has a Metal layer.
    explicit ZorvaRenderingView(const ios::Rect& frame);
    // The layer class by name: null until InitializeForAPI has run, and for Metal without its framework.
    static const char* layerClass();
    static void InitializeForAPI(int32_t api);
};

// A subview that hears each layout of the main view.
class ZorvaViewLayoutObserver
{
public:
    virtual ~ZorvaViewLayoutObserver() = default;
    virtual void onZorvaUpdateViewLayout() = 0;
};

class ZorvaView : public ZorvaRenderingView
{
public:
    ZorvaView(const ios::Rect& frame, double scaleFactor);
    explicit ZorvaView(const ios::Rect& frame) : ZorvaView(frame, 1.0) {}
    // The main screen's bounds at its scale.
    static ZorvaView* initFromMainScreen();

    int32_t contentOrientation() const { return m_CurOrientation; }
    bool shouldRecreateView() const { return m_ShouldRecreateView; }
    bool isRotating() const { return m_ViewIsRotating; }

    void onUpdateSurfaceSize(double width, double height);
    void layoutSubviews() override;
    void safeAreaInsetsDidChange() override;
    void recreateRenderingSurfaceIfNeeded();
    void recreateRenderingSurface();
    void recreateGLESSurfaceIfNeeded() { recreateRenderingSurfaceIfNeeded(); }
    void recreateGLESSurface() { recreateRenderingSurface(); }
    void willRotateToOrientation(int32_t to, int32_t from);
    void didRotate();

    // Touches go to the engine's touch input.
    void touchesBegan(const ios::TouchSet& touches, const ios::Event& event) override;
    void touchesMoved(const ios::TouchSet& touches, const ios::Event& event) override;
    void touchesEnded(const ios::TouchSet& touches, const ios::Event& event) override;
    void touchesCancelled(const ios::TouchSet& touches, const ios::Event& event) override;

    // Hardware keyboard: each command press is a key-down of the legacy input, released at the next command
    // or the next time the commands are asked for; none are offered while the on-screen keyboard edits.
    const std::vector<ios::KeyCommand>* keyCommands() override;
    void handleKeyCommand(const ios::KeyCommand& command) override { handleCommand(command); }
    static const std::vector<ios::KeyCommand>& createKeyboard();
    static void handleCommand(const ios::KeyCommand& command);
    static void releaseButton();
    static bool isValidCodeForButton(int32_t c) { return c > 0 && c < 128; }

private:
    void reportSafeArea();

    int32_t m_CurOrientation = 0;
    bool m_ShouldRecreateView = false;
    bool m_ViewIsRotating = false;
    double m_SurfaceWidth = 0.0;
    double m_SurfaceHeight = 0.0;
};

struct RenderingSurfaceParams;
// The parameters the main view asks its surface for, from the settings.
RenderingSurfaceParams ZorvaMainViewSurfaceParams();
