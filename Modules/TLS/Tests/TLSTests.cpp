#include "Modules/TLS/Public/TLS.h"

#include "Platform/Tarvik/TlsProvider.h"
#include "Platform/iOS/Security.h"
#include "Tests/Support/FixtureCertificate.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <chrono>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{
struct ListHolder
{
    TlsX509List* list = nullptr;
    ~ListHolder() { TlsX509ListFree(list); }
};

TlsX509List* ListOfPem(const std::string& pem)
{
    TlsErrorState state = TlsErrorStateCreate();
    TlsX509List* list = TlsX509ListCreate(&state);
    TlsX509ListAppendPem(list, pem.data(), pem.size(), &state);
    EXPECT_EQ(state.code, kTlsSuccess);
    return list;
}

TlsRef Ref(TlsX509List* list)
{
    TlsErrorState state = TlsErrorStateCreate();
    return TlsX509ListGetRef(list, &state);
}

TEST(TlsErrorState, FirstErrorStaysAndAFailedStateStopsEveryOperation)
{
    TlsErrorState state = TlsErrorStateCreate();
    EXPECT_EQ(state.magic, kTlsErrorStateMagic);
    TlsErrorStateRaise(&state, kTlsInvalidFormat);
    TlsErrorStateRaise(&state, kTlsInternalError);
    EXPECT_EQ(state.code, kTlsInvalidFormat);

    // Already failed: nothing is made and the failure value comes back.
    EXPECT_EQ(TlsX509ListCreate(&state), nullptr);
    EXPECT_EQ(TlsX509ListGetX509(Ref(nullptr), 0, &state), kTlsInvalidRef);
    EXPECT_EQ(state.code, kTlsInvalidFormat);

    TlsErrorState wrongMagic = TlsErrorStateCreate();
    wrongMagic.magic = 0x12345678;
    EXPECT_EQ(TlsX509ListCreate(&wrongMagic), nullptr);
    EXPECT_EQ(TlsKeyGetRef(nullptr, &wrongMagic), kTlsInvalidRef);
    EXPECT_EQ(wrongMagic.code, kTlsSuccess);
    EXPECT_EQ(TlsX509ListCreate(nullptr), nullptr);
}

TEST(TlsPem, TwoCertificatesAndACorruptThird)
{
    const FixtureCertificate root = FixtureCertificate::Make();
    const FixtureCertificate leaf = root.Issue("DNS:localhost");
    std::string corrupt = leaf.certificatePEM;
    corrupt.replace(corrupt.find('\n') + 10, 8, "AAAAAAAA");
    const std::string text = root.certificatePEM + leaf.certificatePEM + corrupt;

    TlsErrorState state = TlsErrorStateCreate();
    ListHolder list{TlsX509ListCreate(&state)};
    EXPECT_EQ(TlsX509ListAppendPem(list.list, text.data(), text.size(), &state), 2u);
    EXPECT_EQ(state.code, kTlsInvalidFormat);
    EXPECT_NE(state.detail, 0u);
    TlsErrorState query = TlsErrorStateCreate();
    EXPECT_NE(TlsX509ListGetX509(Ref(list.list), 1, &query), kTlsInvalidRef);
    EXPECT_EQ(TlsX509ListGetX509(Ref(list.list), 2, &query), kTlsInvalidRef);
    EXPECT_EQ(query.code, kTlsSuccess);
}

TEST(TlsPem, BlankTextHoldsNothingAndOtherTextIsNoPem)
{
    const struct
    {
        const char* text;
        uint32_t code;
    } cases[] = {{" \n\r\n\t ", kTlsSuccess}, {"", kTlsSuccess}, {"not a certificate", kTlsInvalidFormat},
                 {"-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n", kTlsInvalidFormat}};
    for (const auto& c : cases)
    {
        TlsErrorState state = TlsErrorStateCreate();
        ListHolder list{TlsX509ListCreate(&state)};
        EXPECT_EQ(TlsX509ListAppendPem(list.list, c.text, strlen(c.text), &state), 0u) << c.text;
        EXPECT_EQ(state.code, c.code) << c.text;
    }
}

std::string EncryptedKey(const std::string& keyPem, const std::string& password)
{
    BIO* in = BIO_new_mem_buf(keyPem.data(), static_cast<int>(keyPem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(in, nullptr, nullptr, nullptr);
    BIO_free(in);
    BIO* out = BIO_new(BIO_s_mem());
    // PBES2 with triple DES: the library's PKCS#12 derivation refuses passwords as long as the default one.
    PEM_write_bio_PKCS8PrivateKey(out, key, EVP_des_ede3_cbc(), const_cast<char*>(password.c_str()),
                                  static_cast<int>(password.size()), nullptr, nullptr);
    char* data = nullptr;
    const long length = BIO_get_mem_data(out, &data);
    std::string text(data, static_cast<size_t>(length));
    BIO_free(out);
    EVP_PKEY_free(key);
    return text;
}

TEST(TlsKey, DefaultPasswordWrongPasswordAndEmptyData)
{
    const FixtureCertificate root = FixtureCertificate::Make();
    const std::string underDefault = EncryptedKey(root.keyPEM, TlsGetDefaultKeyPassword());
    const std::string underOther = EncryptedKey(root.keyPEM, "another password");
    EXPECT_EQ(strlen(TlsGetDefaultKeyPassword()), 36u);
    // Under "another password"; "wrong" happens to leave valid cipher padding, so the plain text fails as a format.
    const std::string paddingPasses = "-----BEGIN ENCRYPTED PRIVATE KEY-----\n"
                                      "MIHjME4GCSqGSIb3DQEFDTBBMCkGCSqGSIb3DQEFDDAcBAgNfz4+OsWANQICCAAw\n"
                                      "DAYIKoZIhvcNAgkFADAUBggqhkiG9w0DBwQIaUjHIs7Rb1MEgZBwlxTAw48x86Y0\n"
                                      "vc4oykDWCSxLV+Vv+zV3JR+8k8NlSH2fIS5dpcqRtxLwplKcdVH/AD+xPnp+Rq+r\n"
                                      "VZNXyFCwWwXxOaRxhDFF/IOt6z1x1da4709qW0uAqPGk54fvhdggKGN7/pAs7a3G\n"
                                      "HQKVjOudtBsMjgLKiDkWr2AXrxn8zPO6T0ZghbYa0lnLD6XeehM=\n"
                                      "-----END ENCRYPTED PRIVATE KEY-----\n";

    const struct
    {
        const std::string* text;
        const char* password;
        uint32_t code;
    } cases[] = {{&root.keyPEM, nullptr, kTlsSuccess},
                 {&underDefault, nullptr, kTlsSuccess},
                 {&underOther, nullptr, kTlsInvalidPassword},
                 {&underOther, "wrong", kTlsInvalidPassword},
                 {&underOther, "another password", kTlsSuccess},
                 {&paddingPasses, "wrong", kTlsInvalidPassword},
                 {&paddingPasses, "another password", kTlsSuccess}};
    for (const auto& c : cases)
    {
        TlsErrorState state = TlsErrorStateCreate();
        TlsKey* key = TlsKeyParsePem(c.text->data(), c.text->size(), c.password, c.password ? strlen(c.password) : 0,
                                     &state);
        EXPECT_EQ(state.code, c.code) << (c.password ? c.password : "(none)");
        EXPECT_EQ(key != nullptr, c.code == kTlsSuccess);
        TlsKeyFree(key);
    }
    TlsErrorState empty = TlsErrorStateCreate();
    EXPECT_EQ(TlsKeyParseDer(nullptr, 0, nullptr, 0, &empty), nullptr);
    EXPECT_EQ(empty.code, kTlsInvalidArgument);
}

TEST(TlsX509, ExportDerSizesAndOverflow)
{
    const FixtureCertificate root = FixtureCertificate::Make();
    ListHolder list{ListOfPem(root.certificatePEM)};
    TlsErrorState state = TlsErrorStateCreate();
    const TlsRef certificate = TlsX509ListGetX509(Ref(list.list), 0, &state);
    const size_t length = TlsX509ExportDer(certificate, nullptr, 0, &state);
    EXPECT_EQ(length, root.certificateDER.size());
    std::vector<uint8_t> buffer(length);
    EXPECT_EQ(TlsX509ExportDer(certificate, buffer.data(), length, &state), length);
    EXPECT_EQ(buffer, root.certificateDER);
    EXPECT_EQ(TlsX509ExportDer(certificate, buffer.data(), length - 1, &state), 0u);
    EXPECT_EQ(state.code, kTlsBufferOverflow);
    TlsErrorState invalid = TlsErrorStateCreate();
    EXPECT_EQ(TlsX509ExportDer(kTlsInvalidRef, nullptr, 0, &invalid), 0u);
    EXPECT_EQ(invalid.code, kTlsInvalidArgument);
}

struct Refusal
{
    std::vector<uint8_t> refusedDer;
    uint32_t answerForOthers = 0;
};

uint32_t RefuseOne(void* userData, TlsRef certificate, uint32_t, TlsErrorState* state)
{
    const Refusal& refusal = *static_cast<Refusal*>(userData);
    std::vector<uint8_t> der(TlsX509ExportDer(certificate, nullptr, 0, state));
    TlsX509ExportDer(certificate, der.data(), der.size(), state);
    return der == refusal.refusedDer ? 8u : refusal.answerForOthers;
}

TEST(TlsX509, VerifyResults)
{
    const FixtureCertificate root = FixtureCertificate::Make();
    const FixtureCertificate otherRoot = FixtureCertificate::Make();
    const FixtureCertificate expired = FixtureCertificate::Make(-7200, -3600);
    const FixtureCertificate leaf = root.Issue("DNS:localhost,IP:127.0.0.1");
    const FixtureCertificate weakRsa = root.IssueWith("DNS:localhost", 1024, false);
    const FixtureCertificate sha1 = root.IssueWith("DNS:localhost", 0, true);
    Refusal refuseRoot{root.certificateDER, 0};
    Refusal fatal{{}, kTlsVerifyFatal};

    const struct
    {
        const char* name;
        const FixtureCertificate* chain;
        const FixtureCertificate* trusted;
        const char* host;
        Refusal* callback;
        uint32_t result;
        uint32_t code;
    } cases[] = {
        {"trusted", &leaf, &root, "localhost", nullptr, 0, kTlsSuccess},
        {"another host", &leaf, &root, "other.example", nullptr, kTlsVerifyNameMismatch, kTlsSuccess},
        {"expired", &expired, &expired, "localhost", nullptr, kTlsVerifyExpired, kTlsSuccess},
        {"unknown root", &leaf, &otherRoot, "localhost", nullptr, kTlsVerifyNotTrusted, kTlsSuccess},
        {"RSA 1024", &weakRsa, &root, "localhost", nullptr, kTlsVerifyOtherFailure, kTlsSuccess},
        {"SHA-1", &sha1, &root, "localhost", nullptr, kTlsVerifyOtherFailure, kTlsSuccess},
        {"fatal answer", &leaf, &root, "localhost", &fatal, kTlsVerifyFatal, kTlsFatalVerificationAnswer},
        // The leaf's answer is 0, the certificate above it was refused.
        {"refused above the leaf", &leaf, &root, "localhost", &refuseRoot, 8, kTlsSuccess},
    };
    for (const auto& c : cases)
    {
        ListHolder chain{ListOfPem(c.chain->certificatePEM)};
        ListHolder trusted{ListOfPem(c.trusted->certificatePEM)};
        TlsErrorState state = TlsErrorStateCreate();
        const uint32_t result =
            TlsX509VerifyExplicitCa(Ref(chain.list), Ref(trusted.list), c.host, strlen(c.host),
                                    c.callback != nullptr ? &RefuseOne : nullptr, c.callback, &state);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(state.code, c.code) << c.name;
    }
}

TEST(TlsX509, MapVerifyFlags)
{
    const struct
    {
        uint32_t flags;
        uint32_t result;
    } cases[] = {{0, 0}, {0x1, 1}, {0x4 | 0x8, 12}, {0x40, kTlsVerifyNotVerified}, {0x80, kTlsVerifyNotVerified},
                 {0x10, kTlsVerifyOtherFailure}, {0x100, kTlsVerifyOtherFailure},
                 {0x4000 | 0x2, kTlsVerifyOtherFailure | 2}};
    for (const auto& c : cases)
        EXPECT_EQ(TlsMapVerifyFlags(c.flags), c.result) << c.flags;
}

TEST(TlsX509, DefaultCaTrustsWhatThePlatformAnchors)
{
    const FixtureCertificate root = FixtureCertificate::Make();
    const FixtureCertificate leaf = root.Issue("DNS:localhost");
    ListHolder chain{ListOfPem(leaf.certificatePEM)};
    TlsErrorState unknown = TlsErrorStateCreate();
    EXPECT_EQ(TlsX509VerifyDefaultCa(Ref(chain.list), "localhost", 9, nullptr, nullptr, &unknown), kTlsVerifyNotTrusted);
    EXPECT_EQ(unknown.code, kTlsSuccess);

    ios::AddTrustAnchor(root.certificateDER.data(), root.certificateDER.size());
    TlsErrorState anchored = TlsErrorStateCreate();
    EXPECT_EQ(TlsX509VerifyDefaultCa(Ref(chain.list), "localhost", 9, nullptr, nullptr, &anchored), 0u);
    EXPECT_EQ(TlsX509VerifyDefaultCa(Ref(chain.list), "other.example", 13, nullptr, nullptr, &anchored),
              kTlsVerifyNameMismatch);
    EXPECT_EQ(anchored.code, kTlsSuccess);
    ios::ClearTrustAnchors();
}

TEST(TlsRandom, BlocksAboveTheGeneratorsLimit)
{
    std::vector<uint8_t> bytes(3000, 0);
    TlsErrorState state = TlsErrorStateCreate();
    TlsRandomGenerateBytes(bytes.data(), bytes.size(), &state);
    EXPECT_EQ(state.code, kTlsSuccess);
    // Every 1,024-byte block was filled (an all-zero block has odds of 2^-8192).
    for (size_t block = 0; block < bytes.size(); block += 1024)
    {
        const size_t end = std::min(bytes.size(), block + 1024);
        EXPECT_NE(std::count(bytes.begin() + block, bytes.begin() + end, 0), static_cast<long>(end - block));
    }
    TlsErrorState null = TlsErrorStateCreate();
    TlsRandomGenerateBytes(nullptr, 10, &null);
    EXPECT_EQ(null.code, kTlsInvalidArgument);
}

TEST(TlsInterfaceTable, FieldsByPositionAndHandedToTheRuntime)
{
    const TlsInterface* table = GetTlsInterface();
    const uintptr_t* fields = reinterpret_cast<const uintptr_t*>(table);
    EXPECT_EQ(fields[0], 1u);
    EXPECT_EQ(table->defaultProtocolRange.minimum, kTlsProtocol10);
    EXPECT_EQ(table->defaultProtocolRange.maximum, kTlsProtocol12);
    EXPECT_EQ(fields[2], reinterpret_cast<uintptr_t>(&TlsErrorStateCreate));
    EXPECT_EQ(fields[17], reinterpret_cast<uintptr_t>(&TlsX509VerifyExplicitCa));
    EXPECT_EQ(fields[32], reinterpret_cast<uintptr_t>(&TlsRandomGenerateBytes));
    InitializeTLSModule();
    EXPECT_TRUE(IsTLSModuleInitialized());
    EXPECT_EQ(Tarvik::GetRegisteredTlsInterface(), table);
    CleanupTLSModule();
    EXPECT_FALSE(IsTLSModuleInitialized());
}

// Non-blocking socket ends: no data now raises would-block.
size_t SocketRead(void* userData, uint8_t* buffer, size_t size, TlsErrorState* state)
{
    const ssize_t got = recv(*static_cast<int*>(userData), buffer, size, MSG_DONTWAIT);
    if (got < 0)
    {
        TlsErrorStateRaise(state, (errno == EAGAIN || errno == EWOULDBLOCK) ? kTlsWouldBlock : kTlsInternalError);
        return 0;
    }
    return static_cast<size_t>(got);
}

size_t SocketWrite(void* userData, const uint8_t* data, size_t size, TlsErrorState* state)
{
    const ssize_t sent = send(*static_cast<int*>(userData), data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0)
    {
        TlsErrorStateRaise(state, (errno == EAGAIN || errno == EWOULDBLOCK) ? kTlsWouldBlock : kTlsInternalError);
        return 0;
    }
    return static_cast<size_t>(sent);
}

struct ServerChoice
{
    TlsRef certificate;
    TlsRef key;
    std::string requested;
};

void ChooseByName(void* userData, TlsContext*, const char* name, size_t size, const TlsRef*, size_t, TlsRef* certificate,
                  TlsRef* key, TlsErrorState*)
{
    ServerChoice& choice = *static_cast<ServerChoice*>(userData);
    choice.requested.assign(name, size);
    *certificate = choice.certificate;
    *key = choice.key;
}

uint32_t CheckAgainstRoot(void* userData, TlsRef chain, TlsErrorState* state)
{
    return TlsX509VerifyExplicitCa(chain, *static_cast<TlsRef*>(userData), "localhost", 9, nullptr, nullptr, state);
}

class TlsLoopback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, m_Sockets), 0);
        const timeval timeout{10, 0};
        for (int s : m_Sockets)
            setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    }
    void TearDown() override
    {
        close(m_Sockets[0]);
        close(m_Sockets[1]);
    }
    TlsCallbacks Callbacks(int side) { return TlsCallbacks{&SocketRead, &SocketWrite, &m_Sockets[side]}; }
    bool TimedOut() const { return std::chrono::steady_clock::now() - m_Start > std::chrono::seconds(60); }

    int m_Sockets[2]{-1, -1};
    std::chrono::steady_clock::time_point m_Start = std::chrono::steady_clock::now();
};

TEST_F(TlsLoopback, BeforeTheHandshakeAndBadRanges)
{
    TlsErrorState state = TlsErrorStateCreate();
    TlsContext* client = TlsContextCreateClient({0, 2}, Callbacks(0), "localhost", 9, &state);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(TlsContextGetProtocol(client, &state), kTlsProtocolNone);
    EXPECT_EQ(TlsContextGetCipherSuite(client, &state), kTlsInvalidCipherSuite);
    uint8_t byte = 0;
    EXPECT_EQ(TlsContextRead(client, &byte, 1, &state), 0u);
    EXPECT_EQ(state.code, kTlsInvalidState);
    TlsContextFree(client);

    for (TlsProtocolRange range : {TlsProtocolRange{2, 0}, TlsProtocolRange{0, 3}})
    {
        TlsErrorState bad = TlsErrorStateCreate();
        EXPECT_EQ(TlsContextCreateClient(range, Callbacks(0), "localhost", 9, &bad), nullptr);
        EXPECT_EQ(bad.code, kTlsInvalidArgument);
    }
    TlsErrorState noCallbacks = TlsErrorStateCreate();
    EXPECT_EQ(TlsContextCreateClient({0, 2}, TlsCallbacks{nullptr, &SocketWrite, nullptr}, "localhost", 9, &noCallbacks),
              nullptr);
    EXPECT_EQ(noCallbacks.code, kTlsInvalidArgument);
}

TEST_F(TlsLoopback, HandshakeExchangeAndCloseNotifyThroughTheTable)
{
    const TlsInterface& tls = *GetTlsInterface();
    const FixtureCertificate root = FixtureCertificate::Make();
    const FixtureCertificate leaf = root.Issue("DNS:localhost,IP:127.0.0.1");
    // Created with a certificate the client would refuse: only the server-name hook's choice verifies.
    const FixtureCertificate stranger = FixtureCertificate::Make().Issue("DNS:stranger.example");

    TlsErrorState state = tls.errorStateCreate();
    ListHolder rootList{ListOfPem(root.certificatePEM)};
    ListHolder leafList{ListOfPem(leaf.certificatePEM)};
    ListHolder strangerList{ListOfPem(stranger.certificatePEM)};
    TlsKey* leafKey = tls.keyParsePem(leaf.keyPEM.data(), leaf.keyPEM.size(), nullptr, 0, &state);
    TlsKey* strangerKey = tls.keyParsePem(stranger.keyPEM.data(), stranger.keyPEM.size(), nullptr, 0, &state);
    ASSERT_EQ(state.code, kTlsSuccess);

    TlsContext* server = tls.contextCreateServer(tls.defaultProtocolRange, Callbacks(1), Ref(strangerList.list),
                                                 tls.keyGetRef(strangerKey, &state), &state);
    ServerChoice choice{Ref(leafList.list), tls.keyGetRef(leafKey, &state), {}};
    tls.contextSetCertificateCallback(server, &ChooseByName, &choice, &state);
    TlsContext* client = tls.contextCreateClient(tls.defaultProtocolRange, Callbacks(0), "localhost", 9, &state);
    TlsRef rootRef = Ref(rootList.list);
    tls.contextSetX509VerifyCallback(client, &CheckAgainstRoot, &rootRef, &state);
    ASSERT_EQ(state.code, kTlsSuccess);
    ASSERT_NE(server, nullptr);
    ASSERT_NE(client, nullptr);

    bool clientDone = false, serverDone = false, clientBlocked = false;
    uint32_t clientResult = kTlsVerifyFatal;
    while (!(clientDone && serverDone) && !TimedOut())
    {
        if (!clientDone)
        {
            TlsErrorState step = tls.errorStateCreate();
            const uint32_t result = tls.contextProcessHandshake(client, &step);
            if (step.code == kTlsSuccess)
            {
                clientDone = true;
                clientResult = result;
            }
            else
            {
                ASSERT_EQ(step.code, kTlsWouldBlock);
                clientBlocked = true;
            }
        }
        if (!serverDone)
        {
            TlsErrorState step = tls.errorStateCreate();
            tls.contextProcessHandshake(server, &step);
            if (step.code == kTlsSuccess)
                serverDone = true;
            else
            {
                ASSERT_EQ(step.code, kTlsWouldBlock);
            }
        }
    }
    ASSERT_TRUE(clientDone && serverDone);
    EXPECT_TRUE(clientBlocked);
    EXPECT_EQ(clientResult, 0u);
    EXPECT_EQ(choice.requested, "localhost");
    EXPECT_EQ(tls.contextGetProtocol(client, &state), kTlsProtocol12);
    EXPECT_EQ(tls.contextGetProtocol(server, &state), kTlsProtocol12);
    EXPECT_NE(tls.contextGetCipherSuite(client, &state), kTlsInvalidCipherSuite);
    EXPECT_EQ(tls.contextGetCipherSuite(client, &state), tls.contextGetCipherSuite(server, &state));

    // Nothing sent yet: the read callback's would-block comes back as the read's.
    uint8_t probe[16];
    TlsErrorState empty = tls.errorStateCreate();
    EXPECT_EQ(tls.contextRead(client, probe, sizeof(probe), &empty), 0u);
    EXPECT_EQ(empty.code, kTlsWouldBlock);

    const size_t kSize = 1 << 20;
    std::vector<uint8_t> up(kSize), down(kSize), gotUp, gotDown;
    for (size_t i = 0; i < kSize; ++i)
    {
        up[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
        down[i] = static_cast<uint8_t>(i * 13 + (i >> 9));
    }
    size_t sentUp = 0, sentDown = 0;
    std::vector<uint8_t> buffer(65536);
    auto move = [&](TlsContext* writer, const std::vector<uint8_t>& data, size_t& sent, TlsContext* reader,
                    std::vector<uint8_t>& got)
    {
        TlsErrorState step = tls.errorStateCreate();
        if (sent < data.size())
        {
            sent += tls.contextWrite(writer, data.data() + sent, std::min<size_t>(16384, data.size() - sent), &step);
            ASSERT_TRUE(step.code == kTlsSuccess || step.code == kTlsWouldBlock) << step.code;
        }
        step = tls.errorStateCreate();
        const size_t read = tls.contextRead(reader, buffer.data(), buffer.size(), &step);
        ASSERT_TRUE(step.code == kTlsSuccess || step.code == kTlsWouldBlock) << step.code;
        got.insert(got.end(), buffer.begin(), buffer.begin() + static_cast<long>(read));
    };
    while ((gotUp.size() < kSize || gotDown.size() < kSize) && !TimedOut())
    {
        move(client, up, sentUp, server, gotUp);
        move(server, down, sentDown, client, gotDown);
    }
    EXPECT_TRUE(gotUp == up);
    EXPECT_TRUE(gotDown == down);

    TlsErrorState closing = tls.errorStateCreate();
    tls.contextNotifyClose(client, &closing);
    EXPECT_EQ(closing.code, kTlsSuccess);
    TlsErrorState afterClose = tls.errorStateCreate();
    EXPECT_EQ(tls.contextRead(server, buffer.data(), buffer.size(), &afterClose), 0u);
    EXPECT_EQ(afterClose.code, kTlsStreamClosed);
    TlsErrorState closedWrite = tls.errorStateCreate();
    EXPECT_EQ(tls.contextWrite(client, up.data(), 1, &closedWrite), 0u);
    EXPECT_EQ(closedWrite.code, kTlsStreamClosed);

    tls.contextFree(client);
    tls.contextFree(server);
    tls.keyFree(leafKey);
    tls.keyFree(strangerKey);
}
} // namespace
