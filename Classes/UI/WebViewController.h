#pragma once
// A full-screen web page with a close button, laid over the application's key window. Nothing in the player
// makes one; it stays for callers that create it. A page that fails to load is replaced by a red error text;
// "Close" takes both views away and resumes the player. Main thread only.

#include "iOS/ViewController.h"
#include "iOS/WebView.h"

#include <memory>
#include <string>

namespace ios
{
class Button;
}

// The error page's HTML, "%@" standing for the error's description.
extern const char* const kWebViewErrorPageFormat;

class WebViewController : public ios::ViewController, public ios::WebViewDelegate
{
public:
    WebViewController();
    ~WebViewController() override;

    // Shows both views in the key window with the status bar and asks for the page at `url`.
    void load(const std::string& url);
    // The close button's action.
    void action(ios::Button* sender);

    void webViewDidStartLoad(ios::WebView*) override {}
    void webViewDidFinishLoad(ios::WebView*) override {}
    void webViewDidFailLoadWithError(ios::WebView* webView, const std::string& errorDescription) override;

    ios::WebView* webView() const { return m_webView.get(); }
    ios::Button* closeButton() const { return m_closeButton.get(); }

private:
    std::unique_ptr<ios::WebView> m_webView;
    std::unique_ptr<ios::Button> m_closeButton;
};
