// Chains checked against the platform's trust store: the platform finds the anchor, the layer's own
// verification then checks the chain, the profile and the host name against it.

#include "Modules/TLS/Public/TLS.h"

#include "Platform/iOS/Security.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// Converts by way of the DER bytes. The first export, with a null buffer, only asks for the
// length; the second fills a vector of exactly that size. A null result comes with an error in the
// state, so the caller can return without raising one itself.
std::shared_ptr<ios::Certificate> X509ToPlatformCertificate(TlsRef certificate, TlsErrorState* state)
{
    const size_t length = TlsX509ExportDer(certificate, nullptr, 0, state);
    if (state->code != kTlsSuccess)
        return nullptr;
    std::vector<uint8_t> der(length);
    TlsX509ExportDer(certificate, der.data(), der.size(), state);
    if (state->code != kTlsSuccess)
        return nullptr;
    std::shared_ptr<ios::Certificate> converted = ios::Certificate::CreateWithData(der.data(), der.size());
    if (converted == nullptr)
        TlsErrorStateRaise(state, kTlsInvalidFormat);
    return converted;
}

// Compares the certificates' data and not the pointers, since the evaluated chain may hold other
// objects for the same certificate.
bool Contains(const std::vector<std::shared_ptr<ios::Certificate>>& certificates, const ios::Certificate& certificate)
{
    return std::any_of(certificates.begin(), certificates.end(),
                       [&](const std::shared_ptr<ios::Certificate>& entry) { return entry->Data() == certificate.Data(); });
}
} // namespace

uint32_t TlsX509VerifyDefaultCa(TlsRef chain, const char* host, size_t hostSize, TlsX509VerifyCallback callback,
                                void* userData, TlsErrorState* state)
{
    if (state == nullptr || state->magic != kTlsErrorStateMagic || state->code != kTlsSuccess)
        return kTlsVerifyFatal;
    if (chain == kTlsInvalidRef || chain == 0)
    {
        TlsErrorStateRaise(state, kTlsInvalidArgument);
        return kTlsVerifyFatal;
    }
    std::vector<std::shared_ptr<ios::Certificate>> certificates;
    for (size_t i = 0;; ++i)
    {
        const TlsRef entry = TlsX509ListGetX509(chain, i, state);
        if (entry == kTlsInvalidRef)
            break;
        std::shared_ptr<ios::Certificate> converted = X509ToPlatformCertificate(entry, state);
        if (converted == nullptr)
            return kTlsVerifyFatal;
        certificates.push_back(std::move(converted));
    }
    // The loop ends on kTlsInvalidRef both past the last certificate and on an error; only the
    // state tells the two apart.
    if (state->code != kTlsSuccess)
        return kTlsVerifyFatal;

    // A null trust counts as kInvalid and returns below, so trust can be dereferenced afterwards.
    // A recoverable failure goes on, because the verdict comes from TlsX509VerifyExplicitCa and
    // not from the platform.
    std::unique_ptr<ios::Trust> trust = ios::Trust::CreateWithCertificates(certificates);
    const ios::TrustResult result = trust != nullptr ? trust->Evaluate() : ios::TrustResult::kInvalid;
    if (result != ios::TrustResult::kProceed && result != ios::TrustResult::kUnspecified &&
        result != ios::TrustResult::kRecoverableTrustFailure)
    {
        TlsErrorStateRaise(state, kTlsInternalError);
        return kTlsVerifyFatal;
    }

    // The anchor the platform found, then whatever it added on the way down to the caller's certificates.
    TlsX509List* anchors = TlsX509ListCreate(state);
    const std::vector<std::shared_ptr<ios::Certificate>>& evaluated = trust->EvaluatedChain();
    if (evaluated.size() > 1)
    {
        const ios::Certificate& anchor = *evaluated.back();
        TlsX509ListAppendDer(anchors, anchor.Data().data(), anchor.Data().size(), state);
        for (size_t i = evaluated.size() - 1; i-- > 0;)
        {
            if (Contains(certificates, *evaluated[i]))
                break;
            TlsX509ListAppendDer(anchors, evaluated[i]->Data().data(), evaluated[i]->Data().size(), state);
        }
    }
    // A failed append needs no check here: the state then makes this call return kTlsVerifyFatal,
    // and the list is still freed.
    const uint32_t verdict =
        TlsX509VerifyExplicitCa(chain, TlsX509ListGetRef(anchors, state), host, hostSize, callback, userData, state);
    TlsX509ListFree(anchors);
    return verdict;
}
