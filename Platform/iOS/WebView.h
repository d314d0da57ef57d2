#pragma once
// Stand-in for the platform's web view. This machine has no page engine: a request never loads, and on a
// later turn of the main run loop the delegate hears the failure with an error saying so. An HTML text
// loaded directly is kept as the page the view shows (nothing renders it), and the delegate hears the start
// and the end of that load. Main thread only.

#include "Platform/iOS/View.h"

#include <memory>
#include <string>

namespace ios
{
class WebView;

// The localized description of the error every request fails with.
extern const char* const kWebViewNoPageEngineError;

class WebViewDelegate
{
public:
    virtual ~WebViewDelegate() = default;
    virtual void webViewDidStartLoad(WebView* webView) = 0;
    virtual void webViewDidFinishLoad(WebView* webView) = 0;
    virtual void webViewDidFailLoadWithError(WebView* webView, const std::string& errorDescription) = 0;
};

class WebView : public View
{
public:
    explicit WebView(const Rect& frame);
    ~WebView() override;

    // Not owned.
    WebViewDelegate* delegate() const { return m_Delegate; }
    void setDelegate(WebViewDelegate* delegate) { m_Delegate = delegate; }
    bool scalesPageToFit() const { return m_ScalesPageToFit; }
    void setScalesPageToFit(bool scales) { m_ScalesPageToFit = scales; }

    // loadRequest: with a request for `url` (empty when no URL could be made of the text).
    void loadRequest(const std::string& url);
    // loadHTMLString:baseURL:.
    void loadHTMLString(const std::string& html, const std::string& baseURL);

    // The last request asked for, and the HTML text shown now (empty before any).
    const std::string& requestedURL() const { return m_RequestedURL; }
    const std::string& shownHTML() const { return m_ShownHTML; }
    const std::string& shownBaseURL() const { return m_ShownBaseURL; }

private:
    WebViewDelegate* m_Delegate = nullptr;
    bool m_ScalesPageToFit = false;
    std::string m_RequestedURL;
    std::string m_ShownHTML;
    std::string m_ShownBaseURL;
    // Blocks queued on the run loop hold this weakly: a view gone by then hears nothing.
    std::shared_ptr<WebView*> m_Alive;
};
} // namespace ios
