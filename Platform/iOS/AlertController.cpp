#include "Platform/iOS/AlertController.h"

#include "Platform/iOS/RunLoop.h"

#include <algorithm>
#include <cstdio>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace ios
{
namespace
{
// How often a shown alert looks for its tap.
const double kTapPollInterval = 0.02;

AlertController::Responder& CurrentResponder()
{
    static AlertController::Responder responder;
    return responder;
}

std::vector<AlertController*>& ShowingAlerts()
{
    static std::vector<AlertController*> alerts;
    return alerts;
}

// A line of standard input, or its end, when one is waiting.
bool StandardInputAnswers()
{
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0)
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

AlertController::AlertController(const std::string& title, const std::string& message)
    : m_Title(title), m_Message(message)
{
}

AlertController::~AlertController()
{
    if (m_PollTimer != 0)
        RunLoop::Main().CancelTimer(m_PollTimer);
    std::vector<AlertController*>& alerts = ShowingAlerts();
    alerts.erase(std::remove(alerts.begin(), alerts.end(), this), alerts.end());
    if (m_Presenter != nullptr && m_Presenter->presentedViewController() == this)
        m_Presenter->dismissViewController();
}

void AlertController::presentFrom(ViewController* presenter, bool animated)
{
    if (isShowing())
        return;
    m_Presenter = presenter;
    m_Animated = animated;
    if (presenter != nullptr)
        presenter->presentViewController(this);
    ShowingAlerts().push_back(this);
    std::printf("%s: %s [", m_Title.c_str(), m_Message.c_str());
    for (size_t i = 0; i < m_Actions.size(); ++i)
        std::printf("%s%s", i > 0 ? "|" : "", m_Actions[i].title.c_str());
    std::printf("]\n");
    std::fflush(stdout);
    m_PollTimer = RunLoop::Main().AddTimer(kTapPollInterval, kTapPollInterval, [this] { Poll(); });
}

void AlertController::Poll()
{
    const bool tapped =
        CurrentResponder() ? CurrentResponder()(m_Title.c_str(), m_Message.c_str()) : StandardInputAnswers();
    if (tapped)
        tapAction(0);
}

void AlertController::tapAction(size_t index)
{
    if (!isShowing())
        return;
    RunLoop::Main().CancelTimer(m_PollTimer);
    m_PollTimer = 0;
    std::vector<AlertController*>& alerts = ShowingAlerts();
    alerts.erase(std::remove(alerts.begin(), alerts.end(), this), alerts.end());
    if (m_Presenter != nullptr && m_Presenter->presentedViewController() == this)
        m_Presenter->dismissViewController();
    m_Presenter = nullptr;
    // The handler may end the alert's owner; nothing of this object is used after it.
    std::function<void()> handler = index < m_Actions.size() ? m_Actions[index].handler : nullptr;
    if (handler)
        handler();
}

void AlertController::SetResponder(Responder responder)
{
    CurrentResponder() = std::move(responder);
}

size_t AlertController::ShowingCount()
{
    return ShowingAlerts().size();
}
} // namespace ios
