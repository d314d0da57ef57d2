#pragma once
// Stand-in for the platform's alert controller: a view controller with a title, a message and actions, each
// action a button with a handler. Headless: presenting an alert prints its title and message on standard
// output; while it is shown, every few milliseconds of the main run loop the system stand-in asks the
// responder tests install whether its first action is tapped, or, without one, takes a line (or the end) of
// standard input as the tap. A tap dismisses the alert, then runs the action's handler. Main thread only.

#include "Platform/iOS/ViewController.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ios
{
class AlertController : public ViewController
{
public:
    enum ActionStyle
    {
        kActionStyleDefault = 0,
        kActionStyleCancel = 1,
        kActionStyleDestructive = 2,
    };
    struct Action
    {
        std::string title;
        ActionStyle style = kActionStyleDefault;
        std::function<void()> handler;
    };

    // Asked while an alert is shown; true taps its first action.
    typedef std::function<bool(const char* title, const char* message)> Responder;

    AlertController(const std::string& title, const std::string& message);
    ~AlertController() override;

    const std::string& title() const { return m_Title; }
    const std::string& message() const { return m_Message; }
    void addAction(Action action) { m_Actions.push_back(std::move(action)); }
    const std::vector<Action>& actions() const { return m_Actions; }

    // presentViewController:animated:completion: of `presenter` (null: the alert shows on its own, as the
    // system's does before any window exists). Shown until an action is tapped.
    void presentFrom(ViewController* presenter, bool animated);
    bool isShowing() const { return m_PollTimer != 0; }
    ViewController* presenter() const { return m_Presenter; }
    bool presentedAnimated() const { return m_Animated; }
    // The user taps action `index`: the alert goes, then the handler runs.
    void tapAction(size_t index);

    // Null restores standard input.
    static void SetResponder(Responder responder);
    // Alerts shown now, oldest first.
    static size_t ShowingCount();

private:
    void Poll();

    std::string m_Title;
    std::string m_Message;
    std::vector<Action> m_Actions;
    ViewController* m_Presenter = nullptr;
    bool m_Animated = false;
    uint64_t m_PollTimer = 0;
};
} // namespace ios
