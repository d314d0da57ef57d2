#pragma once
// Server-trust challenges of the URL-session stand-in: OpenSSL verifies the server's chain, dates and
// host name as it always does, then the outcome and the leaf certificate go to the session's delegate,
// whose disposition accepts the server, cancels the challenge or keeps OpenSSL's verdict.

#include "Platform/iOS/URLSession.h"

#include <functional>
#include <string>

namespace ios
{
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
// libcurl refuses an option: the transfer then keeps libcurl's own checks, and no delegate is asked.
bool InstallServerTrustHook(void* curl, ServerTrustHook& hook);
// The host of a URL; empty when it has none.
std::string HostOfURL(const std::string& url);
} // namespace ios
