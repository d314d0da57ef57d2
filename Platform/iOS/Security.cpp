/*
 * Reads certificates and evaluates trust through libcrypto, which is opened at run time and called
 * through a function table. Certificate::CreateWithData parses DER into an owned handle, and
 * Trust::Evaluate builds a temporary store from the system paths and the added anchors, verifies
 * the leaf and copies the resulting chain into new Certificate objects. No certificate can exist
 * unless the library opened, which is why later code uses Crypto() without a null check. The
 * anchor list is shared by the whole process and guarded by its own mutex.
 */
#include "Platform/iOS/Security.h"

#include "Platform/iOS/CryptoFunctions.h"
#include "Platform/iOS/DynamicLibrary.h"

#include <iterator>
#include <mutex>

namespace ios
{
const CryptoFunctions* Crypto()
{
    // The static initializer runs once even with several threads calling, and a failed opening is
    // remembered as null rather than tried again.
    static const CryptoFunctions* const opened = []() -> const CryptoFunctions* {
        // Static as well, because the returned pointer must outlive the lambda.
        static CryptoFunctions table;
        const DynamicSymbol symbols[] = {
            ZORVA_DYNAMIC_SYMBOL(table, d2i_X509, d2i_X509),
            ZORVA_DYNAMIC_SYMBOL(table, i2d_X509, i2d_X509),
            ZORVA_DYNAMIC_SYMBOL(table, X509_free, X509_free),
            ZORVA_DYNAMIC_SYMBOL(table, X509_STORE_new, X509_STORE_new),
            ZORVA_DYNAMIC_SYMBOL(table, X509_STORE_free, X509_STORE_free),
            ZORVA_DYNAMIC_SYMBOL(table, X509_STORE_set_default_paths, X509_STORE_set_default_paths),
            ZORVA_DYNAMIC_SYMBOL(table, X509_STORE_add_cert, X509_STORE_add_cert),
            ZORVA_DYNAMIC_SYMBOL(table, X509_STORE_CTX_new, X509_STORE_CTX_new),
            ZORVA_DYNAMIC_SYMBOL(table, X509_STORE_CTX_free, X509_STORE_CTX_free),
            ZORVA_DYNAMIC_SYMBOL(table, X509_STORE_CTX_init, X509_STORE_CTX_init),
            ZORVA_DYNAMIC_SYMBOL(table, X509_STORE_CTX_get_error, X509_STORE_CTX_get_error),
            ZORVA_DYNAMIC_SYMBOL(table, X509_STORE_CTX_set_error, X509_STORE_CTX_set_error),
            ZORVA_DYNAMIC_SYMBOL(table, X509_STORE_CTX_get0_chain, X509_STORE_CTX_get0_chain),
            ZORVA_DYNAMIC_SYMBOL(table, X509_STORE_CTX_get0_cert, X509_STORE_CTX_get0_cert),
            ZORVA_DYNAMIC_SYMBOL(table, X509_STORE_CTX_get0_param, X509_STORE_CTX_get0_param),
            ZORVA_DYNAMIC_SYMBOL(table, X509_VERIFY_PARAM_set1_host, X509_VERIFY_PARAM_set1_host),
            ZORVA_DYNAMIC_SYMBOL(table, X509_VERIFY_PARAM_set1_ip_asc, X509_VERIFY_PARAM_set1_ip_asc),
            ZORVA_DYNAMIC_SYMBOL(table, X509_verify_cert, X509_verify_cert),
            ZORVA_DYNAMIC_SYMBOL(table, sk_new_null, OPENSSL_sk_new_null),
            ZORVA_DYNAMIC_SYMBOL(table, sk_free, OPENSSL_sk_free),
            ZORVA_DYNAMIC_SYMBOL(table, sk_push, OPENSSL_sk_push),
            ZORVA_DYNAMIC_SYMBOL(table, sk_num, OPENSSL_sk_num),
            ZORVA_DYNAMIC_SYMBOL(table, sk_value, OPENSSL_sk_value)};
        return OpenDynamicLibraryOrSay("libcrypto.so.3", symbols, std::size(symbols),
                                       "Certificates cannot be read or checked")
                   ? &table
                   : nullptr;
    }();
    return opened;
}

namespace
{
std::mutex s_AnchorLock;
std::vector<std::vector<uint8_t>> s_Anchors;

// Separates failures of trust, dates or names from the rest. An expired certificate is
// recoverable, whereas a bad signature falls to the default and is fatal.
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

// Turns a handle borrowed from a verification context into a Certificate with its own handle, by
// encoding it to DER and parsing it again. The result therefore stays valid after the context is
// freed; null means that encoding or parsing failed.
std::shared_ptr<Certificate> FromHandle(const CryptoFunctions& crypto, X509* handle)
{
    // With a null output i2d_X509 only reports the length, which sizes the buffer for the second
    // call.
    const int length = crypto.i2d_X509(handle, nullptr);
    if (length <= 0)
        return nullptr;
    std::vector<uint8_t> der(static_cast<size_t>(length));
    // The encoder advances the pointer it is given, so it gets a separate variable.
    unsigned char* out = der.data();
    crypto.i2d_X509(handle, &out);
    return Certificate::CreateWithData(der.data(), der.size());
}
} // namespace

std::shared_ptr<Certificate> Certificate::CreateWithData(const uint8_t* der, size_t size)
{
    const CryptoFunctions* crypto = Crypto();
    if (der == nullptr || size == 0 || crypto == nullptr)
        return nullptr;
    // d2i_X509 moves the cursor past what it consumed, which is how trailing bytes are noticed
    // below.
    const unsigned char* cursor = der;
    X509* handle = crypto->d2i_X509(nullptr, &cursor, static_cast<long>(size));
    if (handle == nullptr)
        return nullptr;
    // Trailing bytes after the certificate make it no certificate.
    if (cursor != der + size)
    {
        // No Certificate owns the handle yet, so it has to be freed by hand on this path.
        crypto->X509_free(handle);
        return nullptr;
    }
    // The constructor is private, so std::make_shared cannot be used. From here on the destructor
    // frees the handle.
    return std::shared_ptr<Certificate>(new Certificate(handle, std::vector<uint8_t>(der, der + size)));
}

Certificate::Certificate(X509* handle, std::vector<uint8_t> data) : m_Handle(handle), m_Data(std::move(data)) {}

// Only made once the library is open.
Certificate::~Certificate()
{
    Crypto()->X509_free(m_Handle);
}

TrustResult TrustResultOfVerification(bool verified, int opensslError)
{
    // Success maps to kUnspecified, not kProceed, and the error code is then ignored.
    if (verified)
        return TrustResult::kUnspecified;
    return IsRecoverable(opensslError) ? TrustResult::kRecoverableTrustFailure : TrustResult::kFatalTrustFailure;
}

std::unique_ptr<Trust> Trust::CreateWithCertificates(std::vector<std::shared_ptr<Certificate>> certificates)
{
    // Evaluate reads element 0 and dereferences each entry, so an empty array or a null entry is
    // refused here.
    if (certificates.empty())
        return nullptr;
    for (const std::shared_ptr<Certificate>& certificate : certificates)
        if (certificate == nullptr)
            return nullptr;
    return std::unique_ptr<Trust>(new Trust(std::move(certificates)));
}

TrustResult Trust::Evaluate()
{
    // Cleared first, so that an early return does not leave the chain of a previous evaluation
    // behind.
    m_Chain.clear();
    // Certificates exist only once the library is open.
    const CryptoFunctions& crypto = *Crypto();
    X509_STORE* store = crypto.X509_STORE_new();
    X509_STORE_CTX* context = crypto.X509_STORE_CTX_new();
    OPENSSL_STACK* untrusted = crypto.sk_new_null();
    if (store == nullptr || context == nullptr || untrusted == nullptr)
    {
        // Any of the three may be null here; the OpenSSL free functions accept null, so one
        // cleanup covers each combination.
        crypto.sk_free(untrusted);
        crypto.X509_STORE_CTX_free(context);
        crypto.X509_STORE_free(store);
        return TrustResult::kOtherError;
    }
    crypto.X509_STORE_set_default_paths(store);
    {
        std::lock_guard<std::mutex> lock(s_AnchorLock);
        for (const std::vector<uint8_t>& anchor : s_Anchors)
        {
            const unsigned char* cursor = anchor.data();
            // An anchor that does not parse is skipped and the others still count.
            if (X509* handle = crypto.d2i_X509(nullptr, &cursor, static_cast<long>(anchor.size())))
            {
                crypto.X509_STORE_add_cert(store, handle);
                // The store holds its own reference to an added certificate, so the local one is
                // released.
                crypto.X509_free(handle);
            }
        }
    }
    // Index 0 is the leaf and is passed separately. The stack borrows these handles without taking
    // references; m_Certificates keeps them alive during verification.
    for (size_t i = 1; i < m_Certificates.size(); ++i)
        crypto.sk_push(untrusted, m_Certificates[i]->Handle());
    // Stays the answer when the context cannot be initialized.
    TrustResult result = TrustResult::kOtherError;
    if (crypto.X509_STORE_CTX_init(context, store, m_Certificates[0]->Handle(),
                                   reinterpret_cast<STACK_OF(X509)*>(untrusted)) == 1)
    {
        // Compared with 1 because X509_verify_cert can also return a negative value on error,
        // which must not count as verified.
        const bool verified = crypto.X509_verify_cert(context) == 1;
        result = TrustResultOfVerification(verified, crypto.X509_STORE_CTX_get_error(context));
        // The context owns this chain, so it is copied before the context is freed. A failed
        // verification can also leave a partial chain, so a filled m_Chain does not mean success.
        if (STACK_OF(X509)* chain = crypto.X509_STORE_CTX_get0_chain(context))
        {
            const OPENSSL_STACK* generic = reinterpret_cast<const OPENSSL_STACK*>(chain);
            for (int i = 0; i < crypto.sk_num(generic); ++i)
                if (std::shared_ptr<Certificate> certificate =
                        FromHandle(crypto, static_cast<X509*>(crypto.sk_value(generic, i))))
                    m_Chain.push_back(std::move(certificate));
        }
    }
    // Frees the stack alone; the certificates in it still belong to m_Certificates.
    crypto.sk_free(untrusted);
    crypto.X509_STORE_CTX_free(context);
    crypto.X509_STORE_free(store);
    return result;
}

void AddTrustAnchor(const uint8_t* der, size_t size)
{
    std::lock_guard<std::mutex> lock(s_AnchorLock);
    // The bytes are stored unparsed and decoded anew by each evaluation, so malformed data is not
    // reported here.
    s_Anchors.emplace_back(der, der + size);
}

void ClearTrustAnchors()
{
    std::lock_guard<std::mutex> lock(s_AnchorLock);
    s_Anchors.clear();
}
} // namespace ios
