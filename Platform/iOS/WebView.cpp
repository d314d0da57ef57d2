/*
 * Answers page loads through the delegate: a request fails on a later main run loop turn, while
 * HTML text reports start and finish before the call returns.
 */
#include "Platform/iOS/WebView.h"

#include "Platform/iOS/RunLoop.h"

namespace ios
{
const char* const kWebViewNoPageEngineError = "Web pages cannot be loaded: this device has no page engine.";

WebView::WebView(const Rect& frame) : View(frame), m_Alive(std::make_shared<WebView*>(this)) {}

WebView::~WebView()
{
    m_Alive.reset();
}

void WebView::loadRequest(const std::string& url)
{
    m_RequestedURL = url;
    // A strong copy would still give a pointer after the view is destroyed.
    std::weak_ptr<WebView*> alive = m_Alive;
    RunLoop::Main().DispatchAsync(
        [alive]
        {
            std::shared_ptr<WebView*> view = alive.lock();
            if (view && (*view)->m_Delegate != nullptr)
                (*view)->m_Delegate->webViewDidFailLoadWithError(*view, kWebViewNoPageEngineError);
        });
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL)
{
    m_ShownHTML = html;
    m_ShownBaseURL = baseURL;
    if (m_Delegate != nullptr)
        m_Delegate->webViewDidStartLoad(this);
    // Tested again, since the start callback may have cleared the delegate.
    if (m_Delegate != nullptr)
        m_Delegate->webViewDidFinishLoad(this);
}
} // namespace ios
