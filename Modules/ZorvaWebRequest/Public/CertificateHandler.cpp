#include "Modules/ZorvaWebRequest/Public/CertificateHandler.h"

#include "Runtime/Allocator/MemoryMacros.h"

void CertificateHandler::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        ZORVA_DELETE(this, kMemWebRequest);
}

bool OnServerCertificate(CertificateHandler* handler, const uint8_t* der, uint32_t length)
{
    // The DER bytes become a certificate list only through the TLS layer; until it exists nothing can be
    // checked, and an unchecked server is never accepted.
    (void)handler;
    (void)der;
    (void)length;
    return false;
}
