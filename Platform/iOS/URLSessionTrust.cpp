#include "Platform/iOS/URLSessionTrust.h"

#include "Platform/iOS/CryptoFunctions.h"
#include "Platform/iOS/DynamicLibrary.h"
#include "Platform/iOS/Security.h"

#include <openssl/ssl.h>

#include <cstdio>
#include <vector>

namespace ios
{
namespace
{
// The one TLS function the hook calls that lies in OpenSSL's TLS library rather than its certificate library;
// libcurl has loaded it by the time a transfer is hooked.
struct TLSFunctions
{
    decltype(&::SSL_CTX_set_cert_verify_callback) set_cert_verify_callback;
};

const TLSFunctions* TLS()
{
    static const TLSFunctions* const opened = []() -> const TLSFunctions* {
        static TLSFunctions table;
        const DynamicSymbol symbols[] = {
            ZORVA_DYNAMIC_SYMBOL(table, set_cert_verify_callback, SSL_CTX_set_cert_verify_callback)};
        return OpenDynamicLibraryOrSay("libssl.so.3", symbols, std::size(symbols), "Server trust cannot be checked")
                   ? &table
                   : nullptr;
    }();
    return opened;
}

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
    const CryptoFunctions* crypto = Crypto();
    if (crypto == nullptr)
    {
        hook.failureCode = URLError::kServerCertificateUntrusted;
        return 0;
    }
    X509_VERIFY_PARAM* param = crypto->X509_STORE_CTX_get0_param(store);
    // An address literal is checked against the certificate's addresses, a name against its names. Without a
    // host there is nothing to check the certificate against (an empty name would clear the check): refused.
    if (hook.host.empty() || (crypto->X509_VERIFY_PARAM_set1_ip_asc(param, hook.host.c_str()) != 1 &&
                              crypto->X509_VERIFY_PARAM_set1_host(param, hook.host.c_str(), 0) != 1))
    {
        hook.failureCode = URLError::kServerCertificateUntrusted;
        crypto->X509_STORE_CTX_set_error(store, X509_V_ERR_HOSTNAME_MISMATCH);
        return 0;
    }
    const bool verified = crypto->X509_verify_cert(store) == 1;
    const int error = crypto->X509_STORE_CTX_get_error(store);

    ServerTrust trust;
    trust.result = static_cast<ServerTrust::Result>(TrustResultOfVerification(verified, error));
    if (X509* leaf = crypto->X509_STORE_CTX_get0_cert(store))
    {
        const int length = crypto->i2d_X509(leaf, nullptr);
        if (length > 0)
        {
            trust.leafDER.resize(static_cast<size_t>(length));
            unsigned char* out = trust.leafDER.data();
            crypto->i2d_X509(leaf, &out);
        }
    }
    const AuthChallengeDisposition disposition =
        hook.decide ? hook.decide(trust) : AuthChallengeDisposition::kPerformDefaultHandling;
    if (disposition == AuthChallengeDisposition::kUseCredential)
    {
        // Accepted by the delegate: OpenSSL's stored verdict must not fail the connection afterwards.
        crypto->X509_STORE_CTX_set_error(store, X509_V_OK);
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
    TLS()->set_cert_verify_callback(static_cast<SSL_CTX*>(context), &VerifyServer, argument);
    return CURLE_OK;
}
} // namespace

const CurlFunctions* Curl()
{
    static const CurlFunctions* const opened = []() -> const CurlFunctions* {
        static CurlFunctions table;
        const DynamicSymbol symbols[] = {
            ZORVA_DYNAMIC_SYMBOL(table, global_init, curl_global_init),
            ZORVA_DYNAMIC_SYMBOL(table, easy_init, curl_easy_init),
            ZORVA_DYNAMIC_SYMBOL(table, easy_setopt, curl_easy_setopt),
            ZORVA_DYNAMIC_SYMBOL(table, easy_getinfo, curl_easy_getinfo),
            ZORVA_DYNAMIC_SYMBOL(table, easy_perform, curl_easy_perform),
            ZORVA_DYNAMIC_SYMBOL(table, easy_cleanup, curl_easy_cleanup),
            ZORVA_DYNAMIC_SYMBOL(table, slist_append, curl_slist_append),
            ZORVA_DYNAMIC_SYMBOL(table, slist_free_all, curl_slist_free_all),
            ZORVA_DYNAMIC_SYMBOL(table, url, curl_url),
            ZORVA_DYNAMIC_SYMBOL(table, url_set, curl_url_set),
            ZORVA_DYNAMIC_SYMBOL(table, url_get, curl_url_get),
            ZORVA_DYNAMIC_SYMBOL(table, url_cleanup, curl_url_cleanup),
            ZORVA_DYNAMIC_SYMBOL(table, free, curl_free)};
        if (!OpenDynamicLibraryOrSay("libcurl.so.4", symbols, std::size(symbols), "Web requests cannot be made"))
            return nullptr;
        // Once, before any handle, while no other thread uses the library.
        if (table.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        {
            std::fprintf(stderr, "Web requests cannot be made: libcurl did not start\n");
            return nullptr;
        }
        return &table;
    }();
    return opened;
}

bool InstallServerTrustHook(void* curl, ServerTrustHook& hook)
{
    const CurlFunctions* lib = Curl();
    if (lib == nullptr || TLS() == nullptr)
        return false;
    // Peer verification stays on (OpenSSL asks for the chain); the host is checked inside the hook, so
    // that a delegate may accept a server whose name differs. libcurl's own host check goes only once the
    // hook is in place.
    return lib->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
           lib->easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &hook) == CURLE_OK &&
           lib->easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &OnSslContext) == CURLE_OK &&
           lib->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L) == CURLE_OK;
}

std::string HostOfURL(const std::string& url)
{
    const CurlFunctions* lib = Curl();
    if (lib == nullptr)
        return std::string();
    std::string host;
    CURLU* parsed = lib->url();
    char* part = nullptr;
    if (parsed != nullptr && lib->url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        lib->url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK)
    {
        host = part;
        // IPv6 literals come bracketed.
        if (host.size() > 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
    }
    lib->free(part);
    lib->url_cleanup(parsed);
    return host;
}
} // namespace ios
