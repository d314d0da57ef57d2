#include "Platform/iOS/URLSessionTrust.h"

#include "Platform/iOS/Security.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <vector>

namespace ios
{
namespace
{
int URLErrorForCertificate(int error)
{
    switch (error)
    {
        case X509_V_ERR_CERT_HAS_EXPIRED: return URLError::kServerCertificateHasBadDate;
        case X509_V_ERR_CERT_NOT_YET_VALID: return URLError::kServerCertificateNotYetValid;
        default: return URLError::kServerCertificateUntrusted;
    }
}

int VerifyServer(X509_STORE_CTX* store, void* argument)
{
    ServerTrustHook& hook = *static_cast<ServerTrustHook*>(argument);
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(store);
    // An address literal is checked against the certificate's addresses, a name against its names. Without a
    // host there is nothing to check the certificate against (an empty name would clear the check): refused.
    if (hook.host.empty() || (X509_VERIFY_PARAM_set1_ip_asc(param, hook.host.c_str()) != 1 &&
                              X509_VERIFY_PARAM_set1_host(param, hook.host.c_str(), 0) != 1))
    {
        hook.failureCode = URLError::kServerCertificateUntrusted;
        X509_STORE_CTX_set_error(store, X509_V_ERR_HOSTNAME_MISMATCH);
        return 0;
    }
    const bool verified = X509_verify_cert(store) == 1;
    const int error = X509_STORE_CTX_get_error(store);

    ServerTrust trust;
    trust.result = static_cast<ServerTrust::Result>(TrustResultOfVerification(verified, error));
    if (X509* leaf = X509_STORE_CTX_get0_cert(store))
    {
        const int length = i2d_X509(leaf, nullptr);
        if (length > 0)
        {
            trust.leafDER.resize(static_cast<size_t>(length));
            unsigned char* out = trust.leafDER.data();
            i2d_X509(leaf, &out);
        }
    }
    const AuthChallengeDisposition disposition =
        hook.decide ? hook.decide(trust) : AuthChallengeDisposition::kPerformDefaultHandling;
    if (disposition == AuthChallengeDisposition::kUseCredential)
    {
        // Accepted by the delegate: OpenSSL's stored verdict must not fail the connection afterwards.
        X509_STORE_CTX_set_error(store, X509_V_OK);
        return 1;
    }
    if (disposition == AuthChallengeDisposition::kCancelAuthenticationChallenge)
    {
        hook.cancelled = true;
        return 0;
    }
    if (!verified)
        hook.failureCode = URLErrorForCertificate(error);
    return verified ? 1 : 0;
}

CURLcode OnSslContext(CURL*, void* context, void* argument)
{
    SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(context), &VerifyServer, argument);
    return CURLE_OK;
}
} // namespace

bool InstallServerTrustHook(void* curl, ServerTrustHook& hook)
{
    // Peer verification stays on (OpenSSL asks for the chain); the host is checked inside the hook, so
    // that a delegate may accept a server whose name differs. libcurl's own host check goes only once the
    // hook is in place.
    return curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &hook) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &OnSslContext) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L) == CURLE_OK;
}

std::string HostOfURL(const std::string& url)
{
    std::string host;
    CURLU* parsed = curl_url();
    char* part = nullptr;
    if (parsed != nullptr && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK)
    {
        host = part;
        // IPv6 literals come bracketed.
        if (host.size() > 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
    }
    curl_free(part);
    curl_url_cleanup(parsed);
    return host;
}
} // namespace ios
