/*
 * Builds a web view and a close button that this object owns; load then puts both into the key
 * window and starts a request. A failed request comes back to this object, which is the web view's
 * delegate, and is answered with an error page in that same web view. The close button's action
 * only detaches the two views, so a later load can show them again.
 */
#include "Classes/UI/WebViewController.h"

#include "Runtime/Misc/PlayerPause.h"
#include "iOS/Application.h"
#include "iOS/Button.h"
#include "iOS/URL.h"
#include "iOS/View.h"

const char* const kWebViewErrorPageFormat =
    "<html><center><font size=+5 color='red'>An error occurred:<br>%@</font></center></html>";

namespace
{
void SetColor(ios::View& view, float r, float g, float b, float a)
{
    float* color = view.layer().backgroundColor;
    color[0] = r;
    color[1] = g;
    color[2] = b;
    color[3] = a;
}
} // namespace

WebViewController::WebViewController()
{
    // The page spans y 16 to 448 and the button 448 to 480, so together they fill a 320 by 480
    // window below a strip of 16.
    m_webView = std::make_unique<ios::WebView>(ios::Rect{0.0, 16.0, 320.0, 432.0});
    SetColor(*m_webView, 1.0f, 1.0f, 1.0f, 1.0f);
    m_webView->setScalesPageToFit(true);
    m_webView->setDelegate(this);

    m_closeButton = std::make_unique<ios::Button>(ios::Button::kTypeSystem, ios::Rect{0.0, 448.0, 320.0, 32.0});
    m_closeButton->setTitle("Close", ios::kControlStateNormal);
    SetColor(*m_closeButton, 0.0f, 0.0f, 0.0f, 0.0f);
    m_closeButton->addTarget([this](ios::Button* sender) { action(sender); }, ios::kControlEventTouchUpInside);
}

// The window was given plain pointers to views owned here, so both are detached before they are
// destroyed.
WebViewController::~WebViewController()
{
    m_webView->removeFromSuperview();
    m_closeButton->removeFromSuperview();
    m_webView.reset();
    m_closeButton.reset();
}

void WebViewController::load(const std::string& url)
{
    // Without a key window nothing is attached, but the request still goes out.
    if (ios::Window* window = ios::GetKeyWindow())
    {
        window->addSubview(m_webView.get());
        window->addSubview(m_closeButton.get());
    }
    ios::Application::Shared().SetStatusBarHidden(false);
    // A text that makes no URL gives a request without one, which fails like any other here.
    m_webView->loadRequest(ios::IsAbsoluteURL(url) ? url : std::string());
}

void WebViewController::action(ios::Button*)
{
    m_webView->removeFromSuperview();
    m_closeButton->removeFromSuperview();
    ios::Application::Shared().SetStatusBarHidden(true);
    SetPlayerPause(kPlayerRunning, true);
}

void WebViewController::webViewDidFailLoadWithError(ios::WebView* webView, const std::string& errorDescription)
{
    std::string html = kWebViewErrorPageFormat;
    html.replace(html.find("%@"), 2, errorDescription);
    webView->loadHTMLString(html, std::string());
}
