#pragma once
// The URL-session stand-in's side of libcurl: the library's functions, opened on first use, and the
// server-trust challenges. OpenSSL verifies the server's chain, dates and host name as it always does, then
// the outcome and the leaf certificate go to the session's delegate, whose disposition accepts the server,
// cancels the challenge or keeps OpenSSL's verdict.

#include "Platform/iOS/URLSession.h"

#include <curl/curl.h>

#include <functional>
#include <string>

namespace ios
{
// The libcurl functions the sessions call. Members are named without the library's prefix: the library's
// header makes some of its names macros that check argument types.
struct CurlFunctions
{
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_url) url;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_free) free;
};

// libcurl, opened and started on the first call; null when it cannot be, the reason printed once.
const CurlFunctions* Curl();

struct ServerTrustHook
{
    std::string host; // a name or an address literal, as in the request's URL
    std::function<AuthChallengeDisposition(const ServerTrust&)> decide;
    // Set during the handshake: the delegate cancelled the challenge, or the URL-loading code of a
    // certificate that failed under the default handling.
    bool cancelled = false;
    int failureCode = 0;
};

// Hooks the transfer's TLS set-up (libcurl's OpenSSL back end); the hook must outlive the transfer. False when
// libcurl or OpenSSL's TLS library cannot be opened or libcurl refuses an option: the transfer then keeps
// libcurl's own checks, and no delegate is asked.
bool InstallServerTrustHook(void* curl, ServerTrustHook& hook);
// The host of a URL; empty when it has none or libcurl cannot be opened.
std::string HostOfURL(const std::string& url);
} // namespace ios
