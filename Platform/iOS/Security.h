#pragma once
// Certificates and trust evaluation. A trust object holds a leaf and the certificates that may complete its
// chain and evaluates them with the basic X.509 policy (chain and dates; names are the caller's to check)
// against the system's CA store and the anchors tests add.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

typedef struct x509_st X509;

namespace ios
{
class Certificate
{
public:
    // Null when the bytes are no DER certificate.
    static std::shared_ptr<Certificate> CreateWithData(const uint8_t* der, size_t size);
    ~Certificate();
    Certificate(const Certificate&) = delete;
    Certificate& operator=(const Certificate&) = delete;

    const std::vector<uint8_t>& Data() const { return m_Data; }
    X509* Handle() const { return m_Handle; }

private:
    Certificate(X509* handle, std::vector<uint8_t> data);
    X509* m_Handle;
    std::vector<uint8_t> m_Data;
};

enum class TrustResult
{
    kInvalid = 0,
    kProceed = 1,
    kDeny = 3,
    kUnspecified = 4,
    kRecoverableTrustFailure = 5,
    kFatalTrustFailure = 6,
    kOtherError = 7
};

// The outcome of an OpenSSL chain verification as a trust result; the URL sessions' server trust uses it too.
TrustResult TrustResultOfVerification(bool verified, int opensslError);

class Trust
{
public:
    // The first certificate is the one evaluated; null for an empty array.
    static std::unique_ptr<Trust> CreateWithCertificates(std::vector<std::shared_ptr<Certificate>> certificates);

    TrustResult Evaluate();
    // The chain of the last evaluation, leaf first, its anchor last when one was found.
    const std::vector<std::shared_ptr<Certificate>>& EvaluatedChain() const { return m_Chain; }

private:
    explicit Trust(std::vector<std::shared_ptr<Certificate>> certificates) : m_Certificates(std::move(certificates)) {}
    std::vector<std::shared_ptr<Certificate>> m_Certificates;
    std::vector<std::shared_ptr<Certificate>> m_Chain;
};

// Anchors trusted beside the system's store, for tests.
void AddTrustAnchor(const uint8_t* der, size_t size);
void ClearTrustAnchors();
} // namespace ios
