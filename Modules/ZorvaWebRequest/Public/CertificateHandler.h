#pragma once
// Decides whether a server's certificate is accepted. Reference-counted; the platform transport asks one
// only when a request has it.

#include <atomic>
#include <cstdint>

class CertificateHandler
{
public:
    CertificateHandler() = default;
    CertificateHandler(const CertificateHandler&) = delete;
    CertificateHandler& operator=(const CertificateHandler&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release();
    // The server's leaf certificate as the TLS layer's certificate list; non-zero accepts it.
    virtual int32_t ValidateCertificate(void* certificateList) = 0;

    // Only through Release.
    virtual ~CertificateHandler() = default;

private:
    std::atomic<int32_t> m_RefCount{1};
};

// The platform transport's server-trust hook: the DER bytes become a TLS certificate list for the handler;
// without a handler, or with bytes that do not parse, the server is refused.
bool OnServerCertificate(CertificateHandler* handler, const uint8_t* der, uint32_t length);
