// 64 MB from a server to a client over a socket pair: through the TLS layer's operation table (contexts over
// caller callbacks, the engine's verify callback on the client), against the same two mbed TLS contexts
// driven directly (same protocol, same cipher suite, the same root checked by the library). One thread pumps
// both ends, so process CPU time is the measure; each run includes its handshake. One run each.

#include "Modules/TLS/Public/TLS.h"
#include "Tests/Support/FixtureCertificate.h"
#include "bench/BenchmarkMain.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/ssl.h>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
constexpr size_t kTransferSize = 64u << 20;
constexpr size_t kRecordSize = 16384;

const FixtureCertificate& Identity()
{
    static const FixtureCertificate identity = FixtureCertificate::Make();
    return identity;
}

// The bytes the server sends: one 1 MiB block, again and again.
const std::vector<uint8_t>& Block()
{
    static const std::vector<uint8_t> block = []
    {
        std::vector<uint8_t> bytes(1u << 20);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 31 + (i >> 10));
        return bytes;
    }();
    return block;
}

struct SocketPair
{
    int ends[2] = {-1, -1};
    SocketPair()
    {
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
            std::abort();
    }
    ~SocketPair()
    {
        close(ends[0]);
        close(ends[1]);
    }
};

// What the client received: its length and a sum, printed so both sides show the same work.
struct Received
{
    uint64_t bytes = 0;
    uint64_t sum = 0;
    void Add(const uint8_t* data, size_t size)
    {
        bytes += size;
        for (size_t i = 0; i < size; ++i)
            sum += data[i];
    }
};

// Steps the client (side 0) and the server (side 1) in turn until both are through: a step answers 1 when its
// side is through, 0 when it waits for the other, -1 on a failure.
template <class Step> bool BothThrough(Step&& step)
{
    bool done[2] = {false, false};
    while (!(done[0] && done[1]))
        for (int side = 0; side < 2; ++side)
        {
            if (done[side])
                continue;
            const int result = step(side);
            if (result < 0)
                return false;
            done[side] = result > 0;
        }
    return true;
}

void Report(benchmark::State& state, const Received& received)
{
    if (received.bytes != kTransferSize)
        state.SkipWithError("the transfer did not complete");
    state.SetBytesProcessed(static_cast<int64_t>(received.bytes) * static_cast<int64_t>(state.iterations()));
    state.SetItemsProcessed(static_cast<int64_t>(received.bytes) * static_cast<int64_t>(state.iterations()));
    state.counters["bytes"] = static_cast<double>(received.bytes);
    state.counters["sum"] = static_cast<double>(received.sum);
}

// --- through the table ---

size_t TableRead(void* userData, uint8_t* buffer, size_t size, TlsErrorState* state)
{
    const ssize_t got = recv(*static_cast<int*>(userData), buffer, size, MSG_DONTWAIT);
    if (got < 0)
        TlsErrorStateRaise(state, errno == EAGAIN ? kTlsWouldBlock : kTlsInternalError);
    return got < 0 ? 0 : static_cast<size_t>(got);
}

size_t TableWrite(void* userData, const uint8_t* data, size_t size, TlsErrorState* state)
{
    const ssize_t sent = send(*static_cast<int*>(userData), data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0)
        TlsErrorStateRaise(state, errno == EAGAIN ? kTlsWouldBlock : kTlsInternalError);
    return sent < 0 ? 0 : static_cast<size_t>(sent);
}

uint32_t VerifyAgainstRoot(void* userData, TlsRef chain, TlsErrorState* state)
{
    return TlsX509VerifyExplicitCa(chain, *static_cast<TlsRef*>(userData), "localhost", 9, nullptr, nullptr, state);
}

struct TableEnds
{
    const TlsInterface& tls = *GetTlsInterface();
    SocketPair sockets;
    TlsX509List* chain = nullptr;
    TlsKey* key = nullptr;
    TlsRef root = kTlsInvalidRef;
    TlsContext* client = nullptr;
    TlsContext* server = nullptr;

    TableEnds()
    {
        TlsErrorState state = tls.errorStateCreate();
        chain = tls.x509ListCreate(&state);
        tls.x509ListAppendPem(chain, Identity().certificatePEM.data(), Identity().certificatePEM.size(), &state);
        key = tls.keyParsePem(Identity().keyPEM.data(), Identity().keyPEM.size(), nullptr, 0, &state);
        root = tls.x509ListGetRef(chain, &state);
        server = tls.contextCreateServer(tls.defaultProtocolRange, {&TableRead, &TableWrite, &sockets.ends[1]}, root,
                                         tls.keyGetRef(key, &state), &state);
        client = tls.contextCreateClient(tls.defaultProtocolRange, {&TableRead, &TableWrite, &sockets.ends[0]},
                                         "localhost", 9, &state);
        tls.contextSetX509VerifyCallback(client, &VerifyAgainstRoot, &root, &state);
        if (state.code != kTlsSuccess)
            std::abort();
    }
    ~TableEnds()
    {
        tls.contextFree(client);
        tls.contextFree(server);
        tls.keyFree(key);
        tls.x509ListFree(chain);
    }

    bool Handshake()
    {
        return BothThrough(
            [&](int side)
            {
                TlsContext* context = side == 0 ? client : server;
                TlsErrorState step = tls.errorStateCreate();
                const uint32_t verified = tls.contextProcessHandshake(context, &step);
                if (step.code == kTlsSuccess)
                    return context != client || verified == 0 ? 1 : -1;
                return step.code == kTlsWouldBlock ? 0 : -1;
            });
    }

    Received Transfer()
    {
        Received received;
        std::vector<uint8_t> buffer(65536);
        size_t sent = 0;
        const std::vector<uint8_t>& block = Block();
        while (received.bytes < kTransferSize)
        {
            // The server writes records until the socket is full, the client reads until it is empty.
            while (sent < kTransferSize)
            {
                TlsErrorState step = tls.errorStateCreate();
                const size_t offset = sent % block.size();
                const size_t wrote = tls.contextWrite(server, block.data() + offset,
                                                      std::min(kRecordSize, block.size() - offset), &step);
                sent += wrote;
                if (step.code != kTlsSuccess)
                    break;
            }
            for (;;)
            {
                TlsErrorState step = tls.errorStateCreate();
                const size_t read = tls.contextRead(client, buffer.data(), buffer.size(), &step);
                received.Add(buffer.data(), read);
                if (step.code != kTlsSuccess || read == 0)
                {
                    if (step.code != kTlsWouldBlock && step.code != kTlsSuccess)
                        return received;
                    break;
                }
            }
        }
        return received;
    }
};

void TlsTransferThroughTheTable(benchmark::State& state)
{
    Received received;
    for (auto _ : state)
    {
        TableEnds ends;
        if (!ends.Handshake())
        {
            state.SkipWithError("handshake failed");
            return;
        }
        received = ends.Transfer();
    }
    Report(state, received);
}

// --- mbed TLS driven directly ---

int DirectSend(void* userData, const unsigned char* data, size_t size)
{
    const ssize_t sent = send(*static_cast<int*>(userData), data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0)
        return errno == EAGAIN ? MBEDTLS_ERR_SSL_WANT_WRITE : MBEDTLS_ERR_SSL_INTERNAL_ERROR;
    return static_cast<int>(sent);
}

int DirectReceive(void* userData, unsigned char* buffer, size_t size)
{
    const ssize_t got = recv(*static_cast<int*>(userData), buffer, size, MSG_DONTWAIT);
    if (got < 0)
        return errno == EAGAIN ? MBEDTLS_ERR_SSL_WANT_READ : MBEDTLS_ERR_SSL_INTERNAL_ERROR;
    return static_cast<int>(got);
}

struct DirectEnds
{
    SocketPair sockets;
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    mbedtls_x509_crt certificate;
    mbedtls_pk_context key;
    mbedtls_ssl_config clientConfig, serverConfig;
    mbedtls_ssl_context client, server;
    int suites[2];

    explicit DirectEnds(int suite) : suites{suite, 0}
    {
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&drbg);
        mbedtls_x509_crt_init(&certificate);
        mbedtls_pk_init(&key);
        mbedtls_ssl_config_init(&clientConfig);
        mbedtls_ssl_config_init(&serverConfig);
        mbedtls_ssl_init(&client);
        mbedtls_ssl_init(&server);
        const std::string& pem = Identity().certificatePEM;
        const std::string& keyPem = Identity().keyPEM;
        int result = mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy, nullptr, 0);
        result |= mbedtls_x509_crt_parse(&certificate, reinterpret_cast<const unsigned char*>(pem.c_str()),
                                         pem.size() + 1);
        result |= mbedtls_pk_parse_key(&key, reinterpret_cast<const unsigned char*>(keyPem.c_str()),
                                       keyPem.size() + 1, nullptr, 0);
        for (auto [config, side] : {std::pair{&clientConfig, MBEDTLS_SSL_IS_CLIENT},
                                    std::pair{&serverConfig, MBEDTLS_SSL_IS_SERVER}})
        {
            result |= mbedtls_ssl_config_defaults(config, side, MBEDTLS_SSL_TRANSPORT_STREAM,
                                                  MBEDTLS_SSL_PRESET_DEFAULT);
            mbedtls_ssl_conf_rng(config, mbedtls_ctr_drbg_random, &drbg);
            mbedtls_ssl_conf_min_version(config, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_1);
            mbedtls_ssl_conf_max_version(config, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
            mbedtls_ssl_conf_ciphersuites(config, suites);
        }
        mbedtls_ssl_conf_ca_chain(&clientConfig, &certificate, nullptr);
        mbedtls_ssl_conf_authmode(&clientConfig, MBEDTLS_SSL_VERIFY_REQUIRED);
        result |= mbedtls_ssl_conf_own_cert(&serverConfig, &certificate, &key);
        result |= mbedtls_ssl_setup(&client, &clientConfig);
        result |= mbedtls_ssl_setup(&server, &serverConfig);
        result |= mbedtls_ssl_set_hostname(&client, "localhost");
        mbedtls_ssl_set_bio(&client, &sockets.ends[0], &DirectSend, &DirectReceive, nullptr);
        mbedtls_ssl_set_bio(&server, &sockets.ends[1], &DirectSend, &DirectReceive, nullptr);
        if (result != 0)
            std::abort();
    }
    ~DirectEnds()
    {
        mbedtls_ssl_free(&client);
        mbedtls_ssl_free(&server);
        mbedtls_ssl_config_free(&clientConfig);
        mbedtls_ssl_config_free(&serverConfig);
        mbedtls_pk_free(&key);
        mbedtls_x509_crt_free(&certificate);
        mbedtls_ctr_drbg_free(&drbg);
        mbedtls_entropy_free(&entropy);
    }

    static bool Pending(int result)
    {
        return result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE;
    }

    bool Handshake()
    {
        return BothThrough(
            [&](int side)
            {
                const int result = mbedtls_ssl_handshake(side == 0 ? &client : &server);
                return result == 0 ? 1 : Pending(result) ? 0 : -1;
            });
    }

    Received Transfer()
    {
        Received received;
        std::vector<uint8_t> buffer(65536);
        size_t sent = 0;
        const std::vector<uint8_t>& block = Block();
        while (received.bytes < kTransferSize)
        {
            while (sent < kTransferSize)
            {
                const size_t offset = sent % block.size();
                const int wrote =
                    mbedtls_ssl_write(&server, block.data() + offset, std::min(kRecordSize, block.size() - offset));
                if (wrote <= 0)
                {
                    if (!Pending(wrote))
                        return received;
                    break;
                }
                sent += static_cast<size_t>(wrote);
            }
            for (;;)
            {
                const int read = mbedtls_ssl_read(&client, buffer.data(), buffer.size());
                if (read <= 0)
                {
                    if (!Pending(read))
                        return received;
                    break;
                }
                received.Add(buffer.data(), static_cast<size_t>(read));
            }
        }
        return received;
    }
};

// The suite the table's contexts agree on, so that the direct contexts encrypt the same way.
int TableSuite()
{
    static const int suite = []
    {
        TableEnds ends;
        if (!ends.Handshake())
            std::abort();
        TlsErrorState state = ends.tls.errorStateCreate();
        return static_cast<int>(ends.tls.contextGetCipherSuite(ends.client, &state));
    }();
    return suite;
}

void TlsTransferDirect(benchmark::State& state)
{
    const int suite = TableSuite();
    Received received;
    for (auto _ : state)
    {
        DirectEnds ends(suite);
        if (!ends.Handshake())
        {
            state.SkipWithError("handshake failed");
            return;
        }
        received = ends.Transfer();
    }
    Report(state, received);
    state.SetLabel(mbedtls_ssl_get_ciphersuite_name(suite));
}
} // namespace

BENCHMARK(TlsTransferDirect)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TlsTransferThroughTheTable)->Iterations(1)->Unit(benchmark::kMillisecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"TlsTransferDirect", "TlsTransferThroughTheTable"}}, .same = {"bytes", "sum", "items"});
