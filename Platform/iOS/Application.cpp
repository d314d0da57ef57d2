#include "Platform/iOS/Application.h"

namespace ios
{
Application& Application::Shared()
{
    static Application s_Application;
    return s_Application;
}
} // namespace ios
