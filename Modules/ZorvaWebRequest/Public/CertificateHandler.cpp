#include "Modules/ZorvaWebRequest/Public/CertificateHandler.h"

#include "Modules/TLS/Public/TLS.h"
#include "Runtime/Allocator/MemoryMacros.h"

void CertificateHandler::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        ZORVA_DELETE(this, kMemWebRequest);
}

bool OnServerCertificate(CertificateHandler* handler, const uint8_t* der, uint32_t length)
{
    // An unchecked server is never accepted: no handler, or bytes that are no certificate, refuse it.
    if (handler == nullptr)
        return false;
    TlsErrorState state = TlsErrorStateCreate();
    TlsX509List* list = TlsX509ListParseDer(der, length, &state);
    if (list == nullptr)
        return false;
    const bool accepted = handler->ValidateCertificate(list) != 0;
    TlsX509ListFree(list);
    return accepted;
}
