#include "Platform/iOS/Security.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <mutex>

namespace ios
{
namespace
{
std::mutex s_AnchorLock;
std::vector<std::vector<uint8_t>> s_Anchors;

bool IsRecoverable(int error)
{
    switch (error)
    {
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        case X509_V_ERR_CERT_UNTRUSTED:
        case X509_V_ERR_CERT_HAS_EXPIRED:
        case X509_V_ERR_CERT_NOT_YET_VALID:
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH: return true;
        default: return false;
    }
}

std::shared_ptr<Certificate> FromHandle(X509* handle)
{
    const int length = i2d_X509(handle, nullptr);
    if (length <= 0)
        return nullptr;
    std::vector<uint8_t> der(static_cast<size_t>(length));
    unsigned char* out = der.data();
    i2d_X509(handle, &out);
    return Certificate::CreateWithData(der.data(), der.size());
}
} // namespace

std::shared_ptr<Certificate> Certificate::CreateWithData(const uint8_t* der, size_t size)
{
    if (der == nullptr || size == 0)
        return nullptr;
    const unsigned char* cursor = der;
    X509* handle = d2i_X509(nullptr, &cursor, static_cast<long>(size));
    if (handle == nullptr)
        return nullptr;
    // Trailing bytes after the certificate make it no certificate.
    if (cursor != der + size)
    {
        X509_free(handle);
        return nullptr;
    }
    return std::shared_ptr<Certificate>(new Certificate(handle, std::vector<uint8_t>(der, der + size)));
}

Certificate::Certificate(X509* handle, std::vector<uint8_t> data) : m_Handle(handle), m_Data(std::move(data)) {}

Certificate::~Certificate()
{
    X509_free(m_Handle);
}

TrustResult TrustResultOfVerification(bool verified, int opensslError)
{
    if (verified)
        return TrustResult::kUnspecified;
    return IsRecoverable(opensslError) ? TrustResult::kRecoverableTrustFailure : TrustResult::kFatalTrustFailure;
}

std::unique_ptr<Trust> Trust::CreateWithCertificates(std::vector<std::shared_ptr<Certificate>> certificates)
{
    if (certificates.empty())
        return nullptr;
    for (const std::shared_ptr<Certificate>& certificate : certificates)
        if (certificate == nullptr)
            return nullptr;
    return std::unique_ptr<Trust>(new Trust(std::move(certificates)));
}

TrustResult Trust::Evaluate()
{
    m_Chain.clear();
    X509_STORE* store = X509_STORE_new();
    X509_STORE_CTX* context = X509_STORE_CTX_new();
    STACK_OF(X509)* untrusted = sk_X509_new_null();
    if (store == nullptr || context == nullptr || untrusted == nullptr)
    {
        sk_X509_free(untrusted);
        X509_STORE_CTX_free(context);
        X509_STORE_free(store);
        return TrustResult::kOtherError;
    }
    X509_STORE_set_default_paths(store);
    {
        std::lock_guard<std::mutex> lock(s_AnchorLock);
        for (const std::vector<uint8_t>& anchor : s_Anchors)
        {
            const unsigned char* cursor = anchor.data();
            if (X509* handle = d2i_X509(nullptr, &cursor, static_cast<long>(anchor.size())))
            {
                X509_STORE_add_cert(store, handle);
                X509_free(handle);
            }
        }
    }
    for (size_t i = 1; i < m_Certificates.size(); ++i)
        sk_X509_push(untrusted, m_Certificates[i]->Handle());
    TrustResult result = TrustResult::kOtherError;
    if (X509_STORE_CTX_init(context, store, m_Certificates[0]->Handle(), untrusted) == 1)
    {
        const bool verified = X509_verify_cert(context) == 1;
        result = TrustResultOfVerification(verified, X509_STORE_CTX_get_error(context));
        if (STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(context))
        {
            for (int i = 0; i < sk_X509_num(chain); ++i)
                if (std::shared_ptr<Certificate> certificate = FromHandle(sk_X509_value(chain, i)))
                    m_Chain.push_back(std::move(certificate));
        }
    }
    sk_X509_free(untrusted);
    X509_STORE_CTX_free(context);
    X509_STORE_free(store);
    return result;
}

void AddTrustAnchor(const uint8_t* der, size_t size)
{
    std::lock_guard<std::mutex> lock(s_AnchorLock);
    s_Anchors.emplace_back(der, der + size);
}

void ClearTrustAnchors()
{
    std::lock_guard<std::mutex> lock(s_AnchorLock);
    s_Anchors.clear();
}
} // namespace ios
