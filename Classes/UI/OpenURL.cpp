/*
 * Passes absolute URLs to the shared application, testing for null before parsing.
 */
#include "Classes/UI/OpenURL.h"

#include "iOS/Application.h"
#include "iOS/URL.h"

void ZorvaOpenURL(const char* url)
{
    if (url == nullptr || !ios::IsAbsoluteURL(url))
        return;
    ios::Application::Shared().OpenURL(url);
}
