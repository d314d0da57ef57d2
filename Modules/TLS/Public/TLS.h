#pragma once
// The TLS layer: keys, certificate lists and TLS contexts on mbed TLS behind one table of plain operations,
// TlsInterface, which the script runtime reads by position. Every operation reports through a TlsErrorState:
// it does nothing when the state already holds an error, and the first error raised stays.

#include <cstddef>
#include <cstdint>

struct TlsErrorState
{
    uint32_t magic;
    uint32_t code;
    uint64_t detail; // the library's error code for internal errors and parse failures
};
static_assert(sizeof(TlsErrorState) == 16, "the script runtime passes the state by layout");

enum : uint32_t
{
    kTlsErrorStateMagic = 0x06CBFAC7
};

enum TlsErrorCode : uint32_t
{
    kTlsSuccess = 0,
    kTlsInvalidArgument = 1,
    kTlsInvalidFormat = 2,
    kTlsInvalidPassword = 3,
    kTlsInvalidState = 4,
    kTlsBufferOverflow = 5,
    kTlsInternalError = 7,
    kTlsEntropySourceFailure = 9,
    kTlsStreamClosed = 10,
    kTlsWouldBlock = 0x100001,
    kTlsFatalVerificationAnswer = 0x100004,
};

// Verify result bits; 0 is trusted.
enum : uint32_t
{
    kTlsVerifyExpired = 1u << 0,
    kTlsVerifyRevoked = 1u << 1,
    kTlsVerifyNameMismatch = 1u << 2,
    kTlsVerifyNotTrusted = 1u << 3,
    kTlsVerifyOtherFailure = 1u << 27,
    kTlsVerifyNotVerified = 1u << 31,
    kTlsVerifyFatal = 0xFFFFFFFFu,
};

enum TlsProtocol : uint32_t
{
    kTlsProtocol10 = 0,
    kTlsProtocol11 = 1,
    kTlsProtocol12 = 2,
    kTlsProtocolNone = 3,
};

struct TlsProtocolRange
{
    uint32_t minimum;
    uint32_t maximum;
};

enum : uint32_t
{
    kTlsInvalidCipherSuite = 0xFFFFFF
};

// Keys, lists and certificates travel as pointer-sized references; 1 is the invalid one.
typedef uintptr_t TlsRef;
enum : uintptr_t
{
    kTlsInvalidRef = 1
};

struct TlsKey;
struct TlsX509List;
struct TlsContext;

typedef size_t (*TlsReadCallback)(void* userData, uint8_t* buffer, size_t size, TlsErrorState* state);
typedef size_t (*TlsWriteCallback)(void* userData, const uint8_t* data, size_t size, TlsErrorState* state);
struct TlsCallbacks
{
    TlsReadCallback read;
    TlsWriteCallback write;
    void* userData;
};
static_assert(sizeof(TlsCallbacks) == 24, "the script runtime passes the callbacks by layout");

// Per certificate of a chain: the certificate, its mapped flags; the answer is that certificate's verdict.
typedef uint32_t (*TlsX509VerifyCallback)(void* userData, TlsRef certificate, uint32_t result, TlsErrorState* state);
// The peer's chain during a handshake; the answer is the chain's verify result.
typedef uint32_t (*TlsContextX509VerifyCallback)(void* userData, TlsRef chain, TlsErrorState* state);
// Chooses the handshake's own certificate and key (the server name on servers, the host name on clients). The
// acceptable authorities are not passed (always null, 0).
typedef void (*TlsContextCertificateCallback)(void* userData, TlsContext* context, const char* name, size_t nameSize,
                                              const TlsRef* authorities, size_t authorityCount, TlsRef* certificate,
                                              TlsRef* key, TlsErrorState* state);
typedef void (*TlsContextTraceCallback)(void* userData, TlsContext* context, const char* text, size_t length);

TlsErrorState TlsErrorStateCreate();
void TlsErrorStateRaise(TlsErrorState* state, uint32_t code);

TlsRef TlsKeyGetRef(TlsKey* key, TlsErrorState* state);
TlsKey* TlsKeyParseDer(const uint8_t* data, size_t size, const char* password, size_t passwordSize,
                       TlsErrorState* state);
TlsKey* TlsKeyParsePem(const char* text, size_t size, const char* password, size_t passwordSize,
                       TlsErrorState* state);
void TlsKeyFree(TlsKey* key);

size_t TlsX509ExportDer(TlsRef certificate, uint8_t* buffer, size_t size, TlsErrorState* state);
TlsRef TlsX509ListGetRef(TlsX509List* list, TlsErrorState* state);
TlsRef TlsX509ListGetX509(TlsRef list, size_t index, TlsErrorState* state);
TlsX509List* TlsX509ListCreate(TlsErrorState* state);
void TlsX509ListAppend(TlsX509List* list, TlsRef certificate, TlsErrorState* state);
void TlsX509ListAppendDer(TlsX509List* list, const uint8_t* data, size_t size, TlsErrorState* state);
size_t TlsX509ListAppendPem(TlsX509List* list, const char* text, size_t size, TlsErrorState* state);
void TlsX509ListFree(TlsX509List* list);
// The first PEM block's Base64 body decoded into output; with a label buffer (33 bytes) its label too. Returns the
// decoded length; 0 and 2 without a block or with an empty or undecodable body.
size_t PemToDer(uint8_t* output, size_t capacity, const char* text, size_t size, char* label, TlsErrorState* state);
// A new list holding the certificate of the DER bytes; null on failure (the transport's use).
TlsX509List* TlsX509ListParseDer(const uint8_t* data, size_t size, TlsErrorState* state);

// A host size of all ones checks no name.
uint32_t TlsX509VerifyDefaultCa(TlsRef chain, const char* host, size_t hostSize, TlsX509VerifyCallback callback,
                                void* userData, TlsErrorState* state);
uint32_t TlsX509VerifyExplicitCa(TlsRef chain, TlsRef trusted, const char* host, size_t hostSize,
                                 TlsX509VerifyCallback callback, void* userData, TlsErrorState* state);
uint32_t TlsMapVerifyFlags(uint32_t libraryFlags);

TlsContext* TlsContextCreateServer(TlsProtocolRange range, TlsCallbacks callbacks, TlsRef chain, TlsRef key,
                                   TlsErrorState* state);
TlsContext* TlsContextCreateClient(TlsProtocolRange range, TlsCallbacks callbacks, const char* host, size_t hostSize,
                                   TlsErrorState* state);
void TlsContextRequireClientAuthentication(TlsContext* context, TlsRef trusted, TlsErrorState* state);
void TlsContextSetCertificateCallback(TlsContext* context, TlsContextCertificateCallback callback, void* userData,
                                      TlsErrorState* state);
void TlsContextSetTraceCallback(TlsContext* context, TlsContextTraceCallback callback, void* userData,
                                TlsErrorState* state);
void TlsContextSetX509VerifyCallback(TlsContext* context, TlsContextX509VerifyCallback callback, void* userData,
                                     TlsErrorState* state);
void TlsContextSetSupportedCipherSuites(TlsContext* context, const uint32_t* suites, size_t count,
                                        TlsErrorState* state);
uint32_t TlsContextGetCipherSuite(TlsContext* context, TlsErrorState* state);
uint32_t TlsContextGetProtocol(TlsContext* context, TlsErrorState* state);
uint32_t TlsContextProcessHandshake(TlsContext* context, TlsErrorState* state);
size_t TlsContextRead(TlsContext* context, uint8_t* buffer, size_t size, TlsErrorState* state);
size_t TlsContextWrite(TlsContext* context, const uint8_t* data, size_t size, TlsErrorState* state);
void TlsContextNotifyClose(TlsContext* context, TlsErrorState* state);
void TlsContextFree(TlsContext* context);

void TlsRandomGenerateBytes(uint8_t* buffer, size_t size, TlsErrorState* state);

// The password tried for encrypted keys given without one (a UUID-form text); a setting of the layer.
void TlsSetDefaultKeyPassword(const char* password);
const char* TlsGetDefaultKeyPassword();

struct TlsInterface
{
    uintptr_t invalidRef;
    TlsProtocolRange defaultProtocolRange;
    decltype(&TlsErrorStateCreate) errorStateCreate;
    decltype(&TlsErrorStateRaise) errorStateRaise;
    decltype(&TlsKeyGetRef) keyGetRef;
    decltype(&TlsKeyParseDer) keyParseDer;
    decltype(&TlsKeyParsePem) keyParsePem;
    decltype(&TlsKeyFree) keyFree;
    decltype(&TlsX509ExportDer) x509ExportDer;
    decltype(&TlsX509ListGetRef) x509ListGetRef;
    decltype(&TlsX509ListGetX509) x509ListGetX509;
    decltype(&TlsX509ListCreate) x509ListCreate;
    decltype(&TlsX509ListAppend) x509ListAppend;
    decltype(&TlsX509ListAppendDer) x509ListAppendDer;
    decltype(&TlsX509ListAppendPem) x509ListAppendPem;
    decltype(&TlsX509ListFree) x509ListFree;
    decltype(&TlsX509VerifyDefaultCa) x509VerifyDefaultCa;
    decltype(&TlsX509VerifyExplicitCa) x509VerifyExplicitCa;
    decltype(&TlsContextCreateServer) contextCreateServer;
    decltype(&TlsContextCreateClient) contextCreateClient;
    decltype(&TlsContextRequireClientAuthentication) contextRequireClientAuthentication;
    decltype(&TlsContextSetCertificateCallback) contextSetCertificateCallback;
    decltype(&TlsContextSetTraceCallback) contextSetTraceCallback;
    decltype(&TlsContextSetX509VerifyCallback) contextSetX509VerifyCallback;
    decltype(&TlsContextSetSupportedCipherSuites) contextSetSupportedCipherSuites;
    decltype(&TlsContextGetCipherSuite) contextGetCipherSuite;
    decltype(&TlsContextGetProtocol) contextGetProtocol;
    decltype(&TlsContextProcessHandshake) contextProcessHandshake;
    decltype(&TlsContextRead) contextRead;
    decltype(&TlsContextWrite) contextWrite;
    decltype(&TlsContextNotifyClose) contextNotifyClose;
    decltype(&TlsContextFree) contextFree;
    decltype(&TlsRandomGenerateBytes) randomGenerateBytes;
};
static_assert(sizeof(TlsInterface) == 33 * 8, "the script runtime reads the table by position");

// Filled on first request.
const TlsInterface* GetTlsInterface();

// The module's engine events: initialise hands the table to the script runtime (first time only).
void InitializeTLSModule();
void CleanupTLSModule();
bool IsTLSModuleInitialized();
