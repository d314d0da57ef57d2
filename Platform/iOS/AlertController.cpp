#include "iOS/AlertController.h"

#include <chrono>
#include <cstdio>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

namespace ios
{
namespace
{
struct ShownAlert
{
    bool showing = false;
    std::string title;
    std::string message;
    std::function<void()> onTap;
};

ShownAlert& Shown()
{
    static ShownAlert alert;
    return alert;
}

AlertController::Responder& CurrentResponder()
{
    static AlertController::Responder responder;
    return responder;
}

// A line of standard input, or its end, within the time given.
bool StandardInputAnswers(double seconds)
{
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, static_cast<int>(seconds * 1000.0)) <= 0)
        return false;
    char buffer[256];
    for (;;)
    {
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof(buffer));
        if (count <= 0)
            return true;
        for (ssize_t i = 0; i < count; ++i)
            if (buffer[i] == '\n')
                return true;
    }
}
} // namespace

void AlertController::Present(const char* title, const char* message, const char* buttonTitle,
                              std::function<void()> onTap)
{
    ShownAlert& alert = Shown();
    alert.showing = true;
    alert.title = title != nullptr ? title : "";
    alert.message = message != nullptr ? message : "";
    alert.onTap = std::move(onTap);
    std::printf("%s: %s [%s]\n", alert.title.c_str(), alert.message.c_str(), buttonTitle != nullptr ? buttonTitle : "");
    std::fflush(stdout);
}

void AlertController::RunLoopFor(double seconds)
{
    ShownAlert& alert = Shown();
    if (!alert.showing)
    {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        return;
    }
    const bool tapped = CurrentResponder() ? CurrentResponder()(alert.title.c_str(), alert.message.c_str())
                                           : StandardInputAnswers(seconds);
    if (!tapped)
        return;
    alert.showing = false;
    std::function<void()> onTap = std::move(alert.onTap);
    alert.onTap = nullptr;
    if (onTap)
        onTap();
}

bool AlertController::IsShowing()
{
    return Shown().showing;
}

void AlertController::SetResponder(Responder responder)
{
    CurrentResponder() = std::move(responder);
}
} // namespace ios
