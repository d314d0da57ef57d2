#pragma once
// Stand-in for the platform's modal alert and for turning the run loop while one is shown. Headless: an alert
// prints its title and message on standard output; its one button is tapped by the responder tests install,
// or, without one, by a line (or the end) of standard input.

#include <functional>

namespace ios
{
class AlertController
{
public:
    // Asked once per run-loop turn while an alert is shown; true taps its button.
    typedef std::function<bool(const char* title, const char* message)> Responder;

    // Presents the alert; `onTap` runs when its button is tapped.
    static void Present(const char* title, const char* message, const char* buttonTitle, std::function<void()> onTap);
    // Turns the run loop for up to `seconds`, delivering a tap to the alert on show.
    static void RunLoopFor(double seconds);
    static bool IsShowing();
    // Null restores standard input.
    static void SetResponder(Responder responder);
};
} // namespace ios
