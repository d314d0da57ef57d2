// Fuzzes what the TLS layer takes from outside: the input as PEM and DER certificates and as a PEM key, then
// as a client's bytes to a server context, whose read callback serves the input, through the handshake and
// one read.

#include "Modules/TLS/Public/TLS.h"
#include "Tests/Support/FixtureCertificate.cpp"

#include <cstdint>
#include <cstring>

namespace
{
// Cursor over the fuzz input, which it borrows. Since ServeInput is the one place that moves
// position, and by no more than what is left, position stays at or below size.
struct Served
{
    const uint8_t* data;
    size_t size;
    size_t position;
};

size_t ServeInput(void* userData, uint8_t* buffer, size_t size, TlsErrorState* state)
{
    Served& served = *static_cast<Served*>(userData);
    // Running out raises would-block, so the layer sees a peer that has gone quiet, not a closed
    // stream. Empty input gets here on the first call.
    if (served.position == served.size)
    {
        TlsErrorStateRaise(state, kTlsWouldBlock);
        return 0;
    }
    // Ten input bytes asked for in fours go out as 4, 4 and 2; the next call would block.
    const size_t count = std::min(size, served.size - served.position);
    memcpy(buffer, served.data + served.position, count);
    served.position += count;
    return count;
}

// Claims every byte as sent, so the server's replies never stall the handshake.
size_t DropOutput(void*, const uint8_t*, size_t size, TlsErrorState*)
{
    return size;
}

struct ServerIdentity
{
    TlsX509List* chain;
    TlsKey* key;
};

const ServerIdentity& Identity()
{
    // Built on the first call and kept for the whole process, so later runs skip issuing a
    // certificate; each run passes references to it.
    static const ServerIdentity identity = []
    {
        const FixtureCertificate leaf = FixtureCertificate::Make().Issue("DNS:localhost");
        TlsErrorState state = TlsErrorStateCreate();
        ServerIdentity made{TlsX509ListCreate(&state), nullptr};
        TlsX509ListAppendPem(made.chain, leaf.certificatePEM.data(), leaf.certificatePEM.size(), &state);
        made.key = TlsKeyParsePem(leaf.keyPEM.data(), leaf.keyPEM.size(), nullptr, 0, &state);
        return made;
    }();
    return identity;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    TlsErrorState state = TlsErrorStateCreate();
    TlsX509List* list = TlsX509ListCreate(&state);
    TlsX509ListAppendPem(list, text, size, &state);
    // A fresh state keeps a PEM error from carrying over into the DER parse.
    state = TlsErrorStateCreate();
    TlsX509ListAppendDer(list, data, size, &state);
    TlsX509ListFree(list);
    state = TlsErrorStateCreate();
    TlsKeyFree(TlsKeyParsePem(text, size, nullptr, 0, &state));

    const ServerIdentity& identity = Identity();
    Served served{data, size, 0};
    state = TlsErrorStateCreate();
    TlsContext* server = TlsContextCreateServer({0, 2}, TlsCallbacks{&ServeInput, &DropOutput, &served},
                                                TlsX509ListGetRef(identity.chain, &state),
                                                TlsKeyGetRef(identity.key, &state), &state);
    if (server != nullptr)
    {
        TlsErrorState step = TlsErrorStateCreate();
        // The outcome is ignored on purpose: the read below also runs on a session whose handshake
        // failed or stalled.
        TlsContextProcessHandshake(server, &step);
        uint8_t buffer[256];
        step = TlsErrorStateCreate();
        TlsContextRead(server, buffer, sizeof(buffer), &step);
        TlsContextFree(server);
    }
    return 0;
}
