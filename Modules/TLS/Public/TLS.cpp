/*
 * Puts a C-style TLS layer over mbedTLS: keys, certificate lists, chain verification, client and
 * server contexts and random bytes. Calls take a TlsErrorState that keeps its first error and
 * turns most later calls into no-ops, so a caller can run several steps and check once. A TlsRef
 * is a borrowed mbedTLS pointer as an integer; what it points to must outlive its use. A context
 * is created, configured, driven through TlsContextProcessHandshake until the handshake is over,
 * then read, written, closed and freed. Inside the handshake the library calls back through the
 * Bridge functions, which turn its arguments and error codes into the layer's own.
 */
#include "Modules/TLS/Public/TLS.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <mbedtls/asn1.h>
#include <mbedtls/base64.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/debug.h>
#include <mbedtls/entropy.h>
#include <mbedtls/error.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include <cstring>
#include <mutex>
#include <new>
#include <string>

// Owned by the caller and released with TlsKeyFree. A TlsRef to a key points at pk inside this
// object, so it dies with the key.
struct TlsKey
{
    mbedtls_pk_context pk;
};

// The head entry is part of the object and exists even when the list holds no certificate; further
// entries hang off its next pointer. IsEmptyEntry tells an unused head from a filled one.
struct TlsX509List
{
    mbedtls_x509_crt crt;
};

// The library's configuration and callbacks keep raw pointers to this object and to its members,
// so a context must stay at one address from creation to TlsContextFree.
struct TlsContext
{
    mbedtls_ssl_context ssl;
    mbedtls_ssl_config config;
    TlsCallbacks callbacks{};
    bool server = false;
    char* hostName = nullptr;
    size_t hostNameLength = 0;
    // Used on both sides: a server reaches it through BridgeServerName when a client names a host,
    // a client through TlsContextProcessHandshake when the server asks for a certificate.
    TlsContextCertificateCallback certificateCallback = nullptr;
    void* certificateData = nullptr;
    // Written by BridgeVerify, or set to kTlsVerifyFatal when the client's certificate callback
    // fails. It starts as not verified, so a handshake in which no certificate was judged cannot
    // pass for a good verdict.
    uint32_t verifyResult = kTlsVerifyNotVerified;
    TlsContextX509VerifyCallback x509VerifyCallback = nullptr;
    void* x509VerifyData = nullptr;
    TlsContextTraceCallback traceCallback = nullptr;
    void* traceData = nullptr;
    // Set when either side has closed. From then on read, write and close all raise
    // kTlsStreamClosed.
    bool closed = false;
    // Zero-terminated copy that the configuration points into; it may be freed only after the
    // configuration points elsewhere or is no longer used.
    int* cipherSuites = nullptr;
    // The server's own copies of chain and key. The configuration stores only pointers to them,
    // which is why they live as long as the context.
    mbedtls_x509_crt ownChain;
    mbedtls_pk_context ownKey;
    // Copies of the trusted certificates given to TlsContextRequireClientAuthentication; on a
    // client it stays empty.
    mbedtls_x509_crt clientAuthenticationChain;
};

namespace
{
const size_t kStackBufferLimit = 1999;
const size_t kKeyExportSize = 5679;

// The setting's value: the default password the layer has always tried for keys given without one.
std::string& DefaultKeyPassword()
{
    static std::string s_Password = "e0c6a3b4-9b1f-4d5e-8a27-61f03c9d2b84";
    return s_Password;
}

// A buffer of the given size on the stack when small, else from the temporary allocator.
class ScratchBuffer
{
public:
    // A size of 1999 still uses the stack array and 2000 goes to the heap. The contents start
    // uninitialised in both cases, and the memory goes away with the scope, so no pointer from
    // data() may be kept.
    explicit ScratchBuffer(size_t size)
        : m_Heap(size > kStackBufferLimit ? static_cast<uint8_t*>(ZORVA_MALLOC(kMemTempAlloc, size)) : nullptr)
    {
    }
    ~ScratchBuffer()
    {
        if (m_Heap != nullptr)
            ZORVA_FREE(kMemTempAlloc, m_Heap);
    }
    // A copy would free the same heap block twice.
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;
    uint8_t* data() { return m_Heap != nullptr ? m_Heap : m_Stack; }

private:
    uint8_t* m_Heap;
    uint8_t m_Stack[kStackBufferLimit + 1];
};

// The gate at the head of the public calls. The magic rejects a state that TlsErrorStateCreate
// never set up, and the code check makes calls after an error do nothing.
bool Usable(const TlsErrorState* state)
{
    return state != nullptr && state->magic == kTlsErrorStateMagic && state->code == kTlsSuccess;
}

// The first error wins: a later one never replaces its code or detail. Library codes are negative
// and are sign-extended into the unsigned detail, so -1 is stored as 64 set bits and reads back as
// -1 after a cast to int64_t.
void Raise(TlsErrorState* state, uint32_t code, int64_t detail = 0)
{
    if (state == nullptr || state->code != kTlsSuccess)
        return;
    state->code = code;
    state->detail = static_cast<uint64_t>(detail);
}

// Both kTlsInvalidRef and 0 become null, so callers need one null check. Nothing verifies that the
// reference really came from a certificate; passing a key's reference here would reinterpret the
// wrong structure.
mbedtls_x509_crt* Certificate(TlsRef ref)
{
    return ref == kTlsInvalidRef || ref == 0 ? nullptr : reinterpret_cast<mbedtls_x509_crt*>(ref);
}

mbedtls_pk_context* Key(TlsRef ref)
{
    return ref == kTlsInvalidRef || ref == 0 ? nullptr : reinterpret_cast<mbedtls_pk_context*>(ref);
}

TlsRef RefOf(const void* object)
{
    return reinterpret_cast<TlsRef>(object);
}

// SHA-224 to SHA-512, any key type and curve, RSA of at least 2048 bits.
const mbedtls_x509_crt_profile kVerifyProfile = {
    MBEDTLS_X509_ID_FLAG(MBEDTLS_MD_SHA224) | MBEDTLS_X509_ID_FLAG(MBEDTLS_MD_SHA256) |
        MBEDTLS_X509_ID_FLAG(MBEDTLS_MD_SHA384) | MBEDTLS_X509_ID_FLAG(MBEDTLS_MD_SHA512),
    0xFFFFFFF,
    0xFFFFFFF,
    2048,
};

// One instance serves all contexts and TlsRandomGenerateBytes.
struct TlsSharedState
{
    // A list without certificates, given to each new context as its CA chain. With no chain set at
    // all, the library would fail a handshake that requires verification; with this one it goes
    // on, and BridgeVerify gives the verdict. Nothing may be appended to it, as all contexts share
    // it.
    mbedtls_x509_crt emptyList;
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    int seedResult = 0;

    TlsSharedState()
    {
        mbedtls_x509_crt_init(&emptyList);
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&drbg);
        // Seeding pulls from the entropy context, so that one must be initialised first.
        seedResult = mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy, nullptr, 0);
    }
    ~TlsSharedState()
    {
        // The generator holds a pointer to the entropy context and therefore goes first.
        mbedtls_ctr_drbg_free(&drbg);
        mbedtls_entropy_free(&entropy);
        mbedtls_x509_crt_free(&emptyList);
    }
};

// Created on first use; the generator locks its own mutex, so contexts on several threads share it.
TlsSharedState& SharedState()
{
    static TlsSharedState s_State;
    return s_State;
}

// Parsing the raw DER again gives the list a copy of its own, added at its end, so the source may
// be freed afterwards. The state is not checked on entry: in a loop the remaining certificates are
// still tried, and the first error is the one that stays.
void AppendCopy(mbedtls_x509_crt* list, const mbedtls_x509_crt* certificate, TlsErrorState* state)
{
    const int result = mbedtls_x509_crt_parse_der(list, certificate->raw.p, certificate->raw.len);
    if (result != 0)
        Raise(state, kTlsInternalError, result);
}

bool IsEmptyEntry(const mbedtls_x509_crt* entry)
{
    return entry->raw.p == nullptr || entry->raw.len == 0;
}

// Any other library failure is internal; the detail keeps the library's code.
void RaiseLibrary(TlsErrorState* state, int result)
{
    Raise(state, kTlsInternalError, result);
}

// A usable state and a context; a missing context raises 1.
bool UsableContext(const TlsContext* context, TlsErrorState* state)
{
    if (!Usable(state))
        return false;
    if (context == nullptr)
    {
        Raise(state, kTlsInvalidArgument);
        return false;
    }
    return true;
}

bool HandshakeOver(const TlsContext* context)
{
    return context->ssl.state == MBEDTLS_SSL_HANDSHAKE_OVER;
}
} // namespace

// Base64 body of the first PEM block of the text; returns the decoded length (0 and 2 on failure).
size_t PemToDer(uint8_t* output, size_t capacity, const char* text, size_t size, char* label, TlsErrorState* state)
{
    if (!Usable(state))
        return 0;
    static const char kBegin[] = "-----BEGIN ";
    static const char kEnd[] = "\n-----END ";
    const char* end = text + size;
    const char* begin = text != nullptr ? static_cast<const char*>(memmem(text, size, kBegin, sizeof(kBegin) - 1)) : nullptr;
    if (begin == nullptr)
    {
        Raise(state, kTlsInvalidFormat);
        return 0;
    }
    const char* cursor = begin + sizeof(kBegin) - 1;
    const char* labelEnd = cursor;
    while (labelEnd < end && *labelEnd != '-')
        ++labelEnd;
    if (label != nullptr)
    {
        const size_t length = std::min<size_t>(static_cast<size_t>(labelEnd - cursor), 32);
        memcpy(label, cursor, length);
        label[length] = '\0';
    }
    cursor = labelEnd;
    // Skips the dashes that close the BEGIN line and the white space after it, which leaves the
    // cursor on the first base64 character.
    while (cursor < end && (*cursor == '-' || *cursor == ' ' || (*cursor >= 0x09 && *cursor <= 0x0D)))
        ++cursor;
    const char* bodyEnd =
        static_cast<const char*>(memmem(cursor, static_cast<size_t>(end - cursor), kEnd, sizeof(kEnd) - 1));
    // A block without an END line is taken to run to the end of the text.
    if (bodyEnd == nullptr)
        bodyEnd = end;
    size_t written = 0;
    const int result = mbedtls_base64_decode(output, capacity, &written, reinterpret_cast<const unsigned char*>(cursor),
                                             static_cast<size_t>(bodyEnd - cursor));
    // An empty body decodes without error but gives no bytes; it counts as a format error, so that
    // 0 always means failure to the caller.
    if (result != 0 || written == 0)
    {
        Raise(state, kTlsInvalidFormat, result);
        return 0;
    }
    return written;
}

TlsErrorState TlsErrorStateCreate()
{
    return TlsErrorState{kTlsErrorStateMagic, kTlsSuccess, 0};
}

// Unlike Raise, this is called from outside this layer's own checks and so tests the magic before
// it writes.
void TlsErrorStateRaise(TlsErrorState* state, uint32_t code)
{
    if (state == nullptr || state->magic != kTlsErrorStateMagic)
        return;
    Raise(state, code);
}

TlsRef TlsKeyGetRef(TlsKey* key, TlsErrorState* state)
{
    if (!Usable(state))
        return kTlsInvalidRef;
    if (key == nullptr)
    {
        Raise(state, kTlsInvalidArgument);
        return kTlsInvalidRef;
    }
    return RefOf(&key->pk);
}

namespace
{
// An encrypted PKCS#8 key is SEQUENCE { AlgorithmIdentifier, OCTET STRING }; no plain key form starts that way.
// A wrong password passes the cipher's padding check about once in 256 tries and then fails as a format
// error, so a failed parse of this shape still means the password.
bool IsEncryptedKeyInfo(const uint8_t* data, size_t size)
{
    // The library's readers take a non-const cursor, but they only move it and do not write
    // through it.
    unsigned char* cursor = const_cast<unsigned char*>(data);
    const unsigned char* end = data + size;
    size_t length = 0;
    if (mbedtls_asn1_get_tag(&cursor, end, &length, MBEDTLS_ASN1_CONSTRUCTED | MBEDTLS_ASN1_SEQUENCE) != 0)
        return false;
    // From here on reads are bounded by the SEQUENCE, not by the buffer, so bytes after it cannot
    // be taken for its members.
    end = cursor + length;
    mbedtls_asn1_buf algorithm;
    mbedtls_asn1_buf parameters;
    if (mbedtls_asn1_get_alg(&cursor, end, &algorithm, &parameters) != 0)
        return false;
    return mbedtls_asn1_get_tag(&cursor, end, &length, MBEDTLS_ASN1_OCTET_STRING) == 0;
}
} // namespace

TlsKey* TlsKeyParseDer(const uint8_t* data, size_t size, const char* password, size_t passwordSize,
                       TlsErrorState* state)
{
    if (!Usable(state))
        return nullptr;
    if (data == nullptr || size == 0)
    {
        Raise(state, kTlsInvalidArgument);
        return nullptr;
    }
    TlsKey* key = ZORVA_NEW(TlsKey, kMemSecure)();
    mbedtls_pk_init(&key->pk);
    // A password needs both a pointer and a length; if either is missing, the process-wide default
    // is tried instead.
    const bool ownPassword = password != nullptr && passwordSize != 0;
    const std::string& fallback = DefaultKeyPassword();
    const unsigned char* usedPassword =
        reinterpret_cast<const unsigned char*>(ownPassword ? password : fallback.data());
    const int result = mbedtls_pk_parse_key(&key->pk, data, size, usedPassword, ownPassword ? passwordSize : fallback.size());
    if (result != 0)
    {
        // Two codes of the library name the password directly. Other failures are sorted by the
        // shape of the input: one shaped like an encrypted key is reported as kTlsInvalidPassword,
        // the rest as kTlsInvalidFormat. The detail keeps the library's code either way.
        const bool passwordFault =
            result == MBEDTLS_ERR_PK_PASSWORD_REQUIRED || result == MBEDTLS_ERR_PK_PASSWORD_MISMATCH ||
            IsEncryptedKeyInfo(data, size);
        Raise(state, passwordFault ? kTlsInvalidPassword : kTlsInvalidFormat, result);
        TlsKeyFree(key);
        return nullptr;
    }
    return key;
}

// Decodes the first PEM block and leaves the rest to TlsKeyParseDer, so the password rules are the
// same. When decoding fails, PemToDer has already raised the error.
TlsKey* TlsKeyParsePem(const char* text, size_t size, const char* password, size_t passwordSize,
                       TlsErrorState* state)
{
    if (!Usable(state))
        return nullptr;
    if (text == nullptr || size == 0)
    {
        Raise(state, kTlsInvalidArgument);
        return nullptr;
    }
    ScratchBuffer der(size);
    const size_t length = PemToDer(der.data(), size, text, size, nullptr, state);
    if (length == 0)
        return nullptr;
    return TlsKeyParseDer(der.data(), length, password, passwordSize, state);
}

void TlsKeyFree(TlsKey* key)
{
    if (key == nullptr)
        return;
    mbedtls_pk_free(&key->pk);
    ZORVA_DELETE(key, kMemSecure);
}

// With a null buffer it returns the length needed, otherwise it copies. Only the entry referred to
// is exported, not those linked after it. A buffer that is too small raises kTlsBufferOverflow and
// is left untouched.
size_t TlsX509ExportDer(TlsRef certificate, uint8_t* buffer, size_t size, TlsErrorState* state)
{
    if (!Usable(state))
        return 0;
    const mbedtls_x509_crt* crt = Certificate(certificate);
    if (crt == nullptr)
    {
        Raise(state, kTlsInvalidArgument);
        return 0;
    }
    if (buffer == nullptr)
        return crt->raw.len;
    if (size < crt->raw.len)
    {
        Raise(state, kTlsBufferOverflow);
        return 0;
    }
    memcpy(buffer, crt->raw.p, crt->raw.len);
    return crt->raw.len;
}

TlsRef TlsX509ListGetRef(TlsX509List* list, TlsErrorState* state)
{
    if (!Usable(state))
        return kTlsInvalidRef;
    if (list == nullptr)
    {
        Raise(state, kTlsInvalidArgument);
        return kTlsInvalidRef;
    }
    return RefOf(&list->crt);
}

// An index past the end returns kTlsInvalidRef without raising an error, so a caller can count up
// until it gets one. In a list of two, indexes 0 and 1 give references and 2 walks off to null.
// The result is borrowed from the list and still linked to the entries after it.
TlsRef TlsX509ListGetX509(TlsRef list, size_t index, TlsErrorState* state)
{
    if (!Usable(state))
        return kTlsInvalidRef;
    const mbedtls_x509_crt* entry = Certificate(list);
    if (entry == nullptr)
    {
        Raise(state, kTlsInvalidArgument);
        return kTlsInvalidRef;
    }
    for (size_t i = 0; i < index && entry != nullptr; ++i)
        entry = entry->next;
    // The emptiness check matters for index 0 of a list without certificates, where the head
    // exists but holds nothing.
    return entry == nullptr || IsEmptyEntry(entry) ? kTlsInvalidRef : RefOf(entry);
}

TlsX509List* TlsX509ListCreate(TlsErrorState* state)
{
    if (!Usable(state))
        return nullptr;
    TlsX509List* list = ZORVA_NEW(TlsX509List, kMemSecure)();
    mbedtls_x509_crt_init(&list->crt);
    return list;
}

void TlsX509ListAppend(TlsX509List* list, TlsRef certificate, TlsErrorState* state)
{
    if (!Usable(state))
        return;
    const mbedtls_x509_crt* crt = Certificate(certificate);
    if (list == nullptr || crt == nullptr)
    {
        Raise(state, kTlsInvalidArgument);
        return;
    }
    AppendCopy(&list->crt, crt, state);
}

// The library copies the bytes, so data may be released after the call. Certificates already in
// the list stay there when this one fails to parse.
void TlsX509ListAppendDer(TlsX509List* list, const uint8_t* data, size_t size, TlsErrorState* state)
{
    if (!Usable(state))
        return;
    if (list == nullptr || data == nullptr || size == 0)
    {
        Raise(state, kTlsInvalidArgument);
        return;
    }
    const int result = mbedtls_x509_crt_parse_der(&list->crt, data, size);
    if (result != 0)
        Raise(state, kTlsInvalidFormat, result);
}

// Adds each block that parses and returns how many did, even when others fail. With three blocks
// of which the second is damaged, it returns 2 and the state holds the second's error. A caller
// must therefore look at both the count and the state.
size_t TlsX509ListAppendPem(TlsX509List* list, const char* text, size_t size, TlsErrorState* state)
{
    if (!Usable(state))
        return 0;
    if (list == nullptr || text == nullptr)
    {
        Raise(state, kTlsInvalidArgument);
        return 0;
    }
    static const char kBegin[] = "-----BEGIN ";
    size_t count = 0;
    ScratchBuffer der(size);
    const char* end = text + size;
    // Each match starts exactly at a BEGIN marker, so PemToDer decodes that block and no later
    // one. Stepping on by a single byte is enough to find the next marker rather than the same one
    // again.
    for (const char* block = text;
         block < end && (block = static_cast<const char*>(memmem(block, static_cast<size_t>(end - block), kBegin,
                                                                 sizeof(kBegin) - 1))) != nullptr;
         ++block)
    {
        // Each block gets a fresh state; with the shared one, the first bad block would turn the
        // remaining ones into no-ops. If several fail, the last error is the one kept.
        TlsErrorState blockState = TlsErrorStateCreate();
        const size_t length = PemToDer(der.data(), size, block, static_cast<size_t>(end - block), nullptr, &blockState);
        if (length != 0)
            TlsX509ListAppendDer(list, der.data(), length, &blockState);
        if (blockState.code != kTlsSuccess)
            *state = blockState;
        else
            ++count;
    }
    // Nothing was found and nothing failed, so the text had no block at all. Empty text or pure
    // white space counts as an empty list; any other character is a format error.
    if (count == 0 && state->code == kTlsSuccess)
    {
        for (const char* c = text; c < end; ++c)
        {
            if (!(*c == ' ' || (*c >= 0x09 && *c <= 0x0D)))
            {
                Raise(state, kTlsInvalidFormat);
                break;
            }
        }
    }
    return count;
}

void TlsX509ListFree(TlsX509List* list)
{
    if (list == nullptr)
        return;
    mbedtls_x509_crt_free(&list->crt);
    ZORVA_DELETE(list, kMemSecure);
}

// The steps run without checks between them, as each does nothing on an unusable state. If
// creation was refused, list is null, and both the append and the free accept that.
TlsX509List* TlsX509ListParseDer(const uint8_t* data, size_t size, TlsErrorState* state)
{
    TlsX509List* list = TlsX509ListCreate(state);
    TlsX509ListAppendDer(list, data, size, state);
    if (state == nullptr || state->code != kTlsSuccess)
    {
        TlsX509ListFree(list);
        return nullptr;
    }
    return list;
}

// The four lowest bits pass through unchanged: expired, revoked, name mismatch and not trusted. A
// missing or skipped check becomes kTlsVerifyNotVerified, and any remaining bit
// kTlsVerifyOtherFailure. For example 0x208, not trusted plus valid only in the future, gives 0x8
// with kTlsVerifyOtherFailure added.
uint32_t TlsMapVerifyFlags(uint32_t flags)
{
    if (flags == 0)
        return 0;
    uint32_t result = flags & 0xFu;
    if ((flags & (MBEDTLS_X509_BADCERT_MISSING | MBEDTLS_X509_BADCERT_SKIP_VERIFY)) != 0)
        result |= kTlsVerifyNotVerified;
    if ((flags & ~(0xFu | MBEDTLS_X509_BADCERT_MISSING | MBEDTLS_X509_BADCERT_SKIP_VERIFY)) != 0)
        result |= kTlsVerifyOtherFailure;
    return result != 0 ? result : kTlsVerifyOtherFailure;
}

namespace
{
// Lives on the stack of TlsX509VerifyExplicitCa for the length of one verification and carries the
// caller's callback into the library.
struct ChainVerify
{
    TlsX509VerifyCallback callback;
    void* userData;
    TlsErrorState* state;
    uint32_t answers;
};

// Called by the library for each certificate of the chain, the leaf last. The answer replaces the
// library's finding: the callback sees the mapped flags, and if it returns 0 that certificate's
// flags are cleared. An error raised in the state stops the verification at once.
int VerifyEachCertificate(void* argument, mbedtls_x509_crt* certificate, int, uint32_t* flags)
{
    ChainVerify& verify = *static_cast<ChainVerify*>(argument);
    const uint32_t answer = verify.callback(verify.userData, RefOf(certificate), TlsMapVerifyFlags(*flags), verify.state);
    // Every certificate's answer counts: a refused intermediate must not vanish behind an accepted leaf.
    verify.answers |= answer;
    const bool failed = verify.state->code != kTlsSuccess;
    *flags = answer != 0 || failed ? MBEDTLS_X509_BADCERT_OTHER : 0;
    return failed ? MBEDTLS_ERR_X509_FATAL_ERROR : 0;
}
} // namespace

// Checks the chain against the given anchors and returns 0 or a set of failure flags. A rejected
// chain is a normal result and raises no error, so a caller must test the return value as well as
// the state. With a callback, the result is its combined answers instead of the library's flags.
uint32_t TlsX509VerifyExplicitCa(TlsRef chain, TlsRef trusted, const char* host, size_t hostSize,
                                 TlsX509VerifyCallback callback, void* userData, TlsErrorState* state)
{
    if (!Usable(state))
        return kTlsVerifyFatal;
    mbedtls_x509_crt* crt = Certificate(chain);
    mbedtls_x509_crt* anchors = Certificate(trusted);
    if (crt == nullptr || anchors == nullptr)
    {
        Raise(state, kTlsInvalidArgument);
        return kTlsVerifyFatal;
    }
    // SIZE_MAX, not 0, turns the host name check off. The name is copied because it comes with a
    // length, while the library wants a terminated string.
    const bool checkName = hostSize != SIZE_MAX;
    ScratchBuffer name(checkName ? hostSize + 1 : 1);
    if (checkName)
    {
        if (hostSize != 0)
            memcpy(name.data(), host, hostSize);
        name.data()[hostSize] = '\0';
    }
    const char* cn = checkName ? reinterpret_cast<const char*>(name.data()) : nullptr;
    uint32_t flags = 0;
    uint32_t result = 0;
    int library;
    if (callback != nullptr)
    {
        ChainVerify verify{callback, userData, state, 0};
        library = mbedtls_x509_crt_verify_with_profile(crt, anchors, nullptr, &kVerifyProfile, cn, &flags,
                                                       &VerifyEachCertificate, &verify);
        result = verify.answers;
    }
    else
    {
        library = mbedtls_x509_crt_verify_with_profile(crt, anchors, nullptr, &kVerifyProfile, cn, &flags, nullptr,
                                                       nullptr);
        result = TlsMapVerifyFlags(flags);
    }
    // The code for a failed verification only repeats what the flags say. Any other code means the
    // check itself broke down. If the callback caused that by raising an error, its error is
    // already in the state and is kept.
    if (library != 0 && library != MBEDTLS_ERR_X509_CERT_VERIFY_FAILED)
        RaiseLibrary(state, library);
    if (result == kTlsVerifyFatal)
    {
        Raise(state, kTlsFatalVerificationAnswer);
        return result;
    }
    // An error always overrides the flags, so a verification that broke off cannot return 0.
    return state->code != kTlsSuccess ? kTlsVerifyFatal : result;
}

namespace
{
// The callback gets a state of its own, and of its error only would-block survives; anything else
// reaches the library as -1 and ends up as the detail of an internal error. A count above size is
// cut, so the library is never told of more bytes than it has room for. A count of 0 without an
// error means end of stream to the library.
int BridgeRead(void* argument, unsigned char* buffer, size_t size)
{
    TlsContext& context = *static_cast<TlsContext*>(argument);
    TlsErrorState state = TlsErrorStateCreate();
    const size_t count = context.callbacks.read(context.callbacks.userData, buffer, size, &state);
    if (state.code == kTlsWouldBlock)
        return MBEDTLS_ERR_SSL_WANT_READ;
    if (state.code != kTlsSuccess)
        return -1;
    return static_cast<int>(std::min<size_t>(count, size));
}

int BridgeWrite(void* argument, const unsigned char* data, size_t size)
{
    TlsContext& context = *static_cast<TlsContext*>(argument);
    TlsErrorState state = TlsErrorStateCreate();
    const size_t count = context.callbacks.write(context.callbacks.userData, data, size, &state);
    if (state.code == kTlsWouldBlock)
        return MBEDTLS_ERR_SSL_WANT_WRITE;
    if (state.code != kTlsSuccess)
        return -1;
    return static_cast<int>(std::min<size_t>(count, size));
}

// The library walks from the top of the chain down to the leaf, depth 0. The leaf is the head of
// the peer's list, so its reference gives the callback or the default check the intermediates too.
// The flags written here decide in place of the library's own findings, which were made against
// the list without certificates or the client authentication list.
int BridgeVerify(void* argument, mbedtls_x509_crt* certificate, int depth, uint32_t* flags)
{
    // The chain is judged once, as a whole, at the leaf.
    if (depth != 0)
    {
        *flags = 0;
        return 0;
    }
    TlsContext& context = *static_cast<TlsContext*>(argument);
    TlsErrorState state = TlsErrorStateCreate();
    const uint32_t answer =
        context.x509VerifyCallback != nullptr
            ? context.x509VerifyCallback(context.x509VerifyData, RefOf(certificate), &state)
            : TlsX509VerifyDefaultCa(RefOf(certificate), context.hostName, context.hostNameLength, nullptr, nullptr,
                                     &state);
    // An error aborts the handshake even where verification is optional; a mere refusal in the
    // flags does so only where it is required.
    if (state.code != kTlsSuccess)
    {
        context.verifyResult = kTlsVerifyFatal;
        *flags = MBEDTLS_X509_BADCERT_OTHER;
        return MBEDTLS_ERR_X509_FATAL_ERROR;
    }
    context.verifyResult = answer;
    *flags = answer != 0 ? MBEDTLS_X509_BADCERT_OTHER : 0;
    return 0;
}

void BridgeTrace(void* argument, int, const char*, int, const char* text)
{
    TlsContext& context = *static_cast<TlsContext*>(argument);
    if (context.traceCallback != nullptr)
        context.traceCallback(context.traceData, &context, text, strlen(text));
}

// Runs while the server reads the client's hello. The name is not terminated, so the callback must
// go by its size. A missing chain or key, or an error, fails the handshake; there is no fallback
// to the context's own certificate.
int BridgeServerName(void* argument, mbedtls_ssl_context* ssl, const unsigned char* name, size_t size)
{
    TlsContext& context = *static_cast<TlsContext*>(argument);
    TlsRef certificate = kTlsInvalidRef;
    TlsRef key = kTlsInvalidRef;
    TlsErrorState state = TlsErrorStateCreate();
    context.certificateCallback(context.certificateData, &context, reinterpret_cast<const char*>(name), size, nullptr,
                                0, &certificate, &key, &state);
    if (state.code != kTlsSuccess || Certificate(certificate) == nullptr || Key(key) == nullptr)
        return -1;
    // The library keeps these pointers without copying, for this handshake only, so the callback's
    // chain and key must live until it is over.
    return mbedtls_ssl_set_hs_own_cert(ssl, Certificate(certificate), Key(key));
}

// Shared by both create functions, which check the state first. On failure the error is raised and
// nothing is left to free.
TlsContext* CreateContext(bool server, TlsProtocolRange range, const TlsCallbacks& callbacks, TlsErrorState* state)
{
    if (range.minimum > range.maximum || callbacks.read == nullptr || callbacks.write == nullptr)
    {
        Raise(state, kTlsInvalidArgument);
        return nullptr;
    }
    if (range.maximum > kTlsProtocol12)
    {
        Raise(state, kTlsInvalidArgument);
        return nullptr;
    }
    TlsSharedState& shared = SharedState();
    TlsContext* context = ZORVA_NEW(TlsContext, kMemSecure)();
    // All members are initialised before the first call that can fail, because the error path
    // hands the half-built context to TlsContextFree.
    mbedtls_ssl_init(&context->ssl);
    mbedtls_ssl_config_init(&context->config);
    mbedtls_x509_crt_init(&context->ownChain);
    mbedtls_pk_init(&context->ownKey);
    mbedtls_x509_crt_init(&context->clientAuthenticationChain);
    context->callbacks = callbacks;
    context->server = server;
    int result = mbedtls_ssl_config_defaults(&context->config, server ? MBEDTLS_SSL_IS_SERVER : MBEDTLS_SSL_IS_CLIENT,
                                             MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT);
    if (result == 0)
    {
        mbedtls_ssl_conf_rng(&context->config, mbedtls_ctr_drbg_random, &shared.drbg);
        // The library counts TLS 1.0 as minor version 1 and TLS 1.2 as 3, so a range value of 2
        // becomes 3. TlsContextGetProtocol takes the 1 off again.
        mbedtls_ssl_conf_min_version(&context->config, MBEDTLS_SSL_MAJOR_VERSION_3,
                                     static_cast<int>(range.minimum) + 1);
        mbedtls_ssl_conf_max_version(&context->config, MBEDTLS_SSL_MAJOR_VERSION_3,
                                     static_cast<int>(range.maximum) + 1);
        mbedtls_ssl_conf_ca_chain(&context->config, &shared.emptyList, nullptr);
        mbedtls_ssl_conf_verify(&context->config, &BridgeVerify, context);
        result = mbedtls_ssl_setup(&context->ssl, &context->config);
    }
    if (result != 0)
    {
        RaiseLibrary(state, result);
        TlsContextFree(context);
        return nullptr;
    }
    mbedtls_ssl_set_bio(&context->ssl, context, &BridgeWrite, &BridgeRead, nullptr);
    return context;
}
} // namespace

// Chain and key are both copied, so the caller may free them as soon as this returns.
TlsContext* TlsContextCreateServer(TlsProtocolRange range, TlsCallbacks callbacks, TlsRef chain, TlsRef key,
                                   TlsErrorState* state)
{
    if (!Usable(state))
        return nullptr;
    const mbedtls_x509_crt* crt = Certificate(chain);
    mbedtls_pk_context* pk = Key(key);
    if (crt == nullptr || pk == nullptr)
    {
        Raise(state, kTlsInvalidArgument);
        return nullptr;
    }
    TlsContext* context = CreateContext(true, range, callbacks, state);
    if (context == nullptr)
        return nullptr;
    for (const mbedtls_x509_crt* entry = crt; entry != nullptr && !IsEmptyEntry(entry); entry = entry->next)
        AppendCopy(&context->ownChain, entry, state);
    if (state->code == kTlsSuccess)
    {
        // The caller's key object stays the caller's: the context keeps a copy of its own.
        ScratchBuffer exported(kKeyExportSize);
        const int length = mbedtls_pk_write_key_der(pk, exported.data(), kKeyExportSize);
        // The library writes the DER at the end of the buffer, not at its start. A key of 1200
        // bytes begins at 5679 - 1200 = 4479. A negative length is an error code and is passed on
        // as the result.
        int result = length < 0 ? length
                                : mbedtls_pk_parse_key(&context->ownKey, exported.data() + kKeyExportSize - length,
                                                       static_cast<size_t>(length), nullptr, 0);
        // The buffer holds the private key in the clear, so it is wiped before any result is
        // looked at, on success and failure alike.
        mbedtls_platform_zeroize(exported.data(), kKeyExportSize);
        if (result == 0)
            result = mbedtls_ssl_conf_own_cert(&context->config, &context->ownChain, &context->ownKey);
        if (result != 0)
            RaiseLibrary(state, result);
    }
    if (state->code != kTlsSuccess)
    {
        TlsContextFree(context);
        return nullptr;
    }
    return context;
}

TlsContext* TlsContextCreateClient(TlsProtocolRange range, TlsCallbacks callbacks, const char* host, size_t hostSize,
                                   TlsErrorState* state)
{
    if (!Usable(state))
        return nullptr;
    if (host == nullptr)
    {
        Raise(state, kTlsInvalidArgument);
        return nullptr;
    }
    TlsContext* context = CreateContext(false, range, callbacks, state);
    if (context == nullptr)
        return nullptr;
    // The context's copy outlives the call because BridgeVerify and the certificate callback need
    // the name during the handshake. The library gets it as well, to send it to the server.
    context->hostName = static_cast<char*>(ZORVA_MALLOC(kMemSecure, hostSize + 1));
    memcpy(context->hostName, host, hostSize);
    context->hostName[hostSize] = '\0';
    context->hostNameLength = hostSize;
    const int result = mbedtls_ssl_set_hostname(&context->ssl, context->hostName);
    if (result != 0)
    {
        RaiseLibrary(state, result);
        TlsContextFree(context);
        return nullptr;
    }
    return context;
}

// Does nothing on a client. A refused client certificate does not end the handshake in this mode:
// the refusal shows only in what TlsContextProcessHandshake returns, so the server must check that
// value. A client that sends no certificate leaves the result at kTlsVerifyNotVerified.
void TlsContextRequireClientAuthentication(TlsContext* context, TlsRef trusted, TlsErrorState* state)
{
    if (!Usable(state))
        return;
    const mbedtls_x509_crt* crt = Certificate(trusted);
    if (context == nullptr || crt == nullptr)
    {
        Raise(state, kTlsInvalidArgument);
        return;
    }
    if (!context->server)
        return;
    for (const mbedtls_x509_crt* entry = crt; entry != nullptr && !IsEmptyEntry(entry); entry = entry->next)
        AppendCopy(&context->clientAuthenticationChain, entry, state);
    // Replaces the shared empty list, so the library checks against these certificates.
    mbedtls_ssl_conf_ca_chain(&context->config, &context->clientAuthenticationChain, nullptr);
    // Optional: the verify bridge decides, not the library.
    mbedtls_ssl_conf_authmode(&context->config, MBEDTLS_SSL_VERIFY_OPTIONAL);
}

void TlsContextSetCertificateCallback(TlsContext* context, TlsContextCertificateCallback callback, void* userData,
                                      TlsErrorState* state)
{
    if (!UsableContext(context, state))
        return;
    context->certificateCallback = callback;
    context->certificateData = userData;
    // A client needs no registration, since TlsContextProcessHandshake looks at the field itself.
    if (context->server && callback != nullptr)
        mbedtls_ssl_conf_sni(&context->config, &BridgeServerName, context);
}

// The debug threshold belongs to the library and not to the context, so this call sets it for the
// whole process. A null callback stops the output, as BridgeTrace checks for it.
void TlsContextSetTraceCallback(TlsContext* context, TlsContextTraceCallback callback, void* userData,
                                TlsErrorState* state)
{
    if (!UsableContext(context, state))
        return;
    context->traceCallback = callback;
    context->traceData = userData;
    // Levels 3 and 4 dump the premaster and master secrets, the key block and decrypted records; the trace
    // stops at the handshake's messages and states.
    mbedtls_debug_set_threshold(2);
    mbedtls_ssl_conf_dbg(&context->config, &BridgeTrace, context);
}

// Replaces the default check against the platform's trust store completely, including its host
// name check; a null callback brings the default back. It has to be set before the peer's
// certificate arrives.
void TlsContextSetX509VerifyCallback(TlsContext* context, TlsContextX509VerifyCallback callback, void* userData,
                                     TlsErrorState* state)
{
    if (!UsableContext(context, state))
        return;
    context->x509VerifyCallback = callback;
    context->x509VerifyData = userData;
}

// The order of the suites is kept. If any entry is kTlsInvalidCipherSuite, the whole list is
// ignored without an error and the previous setting stays.
void TlsContextSetSupportedCipherSuites(TlsContext* context, const uint32_t* suites, size_t count,
                                        TlsErrorState* state)
{
    if (!Usable(state))
        return;
    if (context == nullptr || suites == nullptr || count == 0)
    {
        Raise(state, kTlsInvalidArgument);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        if (suites[i] == kTlsInvalidCipherSuite)
            return;
    // The configuration stores the pointer and reads up to a 0, hence the copy with one extra
    // element: three suites take four ints.
    int* copy = static_cast<int*>(ZORVA_MALLOC(kMemSecure, (count + 1) * sizeof(int)));
    for (size_t i = 0; i < count; ++i)
        copy[i] = static_cast<int>(suites[i]);
    copy[count] = 0;
    // The configuration must point to the new array before the old one is freed.
    mbedtls_ssl_conf_ciphersuites(&context->config, copy);
    if (context->cipherSuites != nullptr)
        ZORVA_FREE(kMemSecure, context->cipherSuites);
    context->cipherSuites = copy;
}

uint32_t TlsContextGetCipherSuite(TlsContext* context, TlsErrorState* state)
{
    if (!UsableContext(context, state))
        return kTlsInvalidCipherSuite;
    if (!HandshakeOver(context))
        return kTlsInvalidCipherSuite;
    const char* name = mbedtls_ssl_get_ciphersuite(&context->ssl);
    const int id = name != nullptr ? mbedtls_ssl_get_ciphersuite_id(name) : 0;
    return id != 0 ? static_cast<uint32_t>(id) : kTlsInvalidCipherSuite;
}

uint32_t TlsContextGetProtocol(TlsContext* context, TlsErrorState* state)
{
    if (!UsableContext(context, state))
        return kTlsProtocolNone;
    // Minor version 0, which is SSL 3.0, and anything above 3 have no value in this layer.
    if (!HandshakeOver(context) || context->ssl.minor_ver < 1 || context->ssl.minor_ver > 3)
        return kTlsProtocolNone;
    return static_cast<uint32_t>(context->ssl.minor_ver - 1);
}

// Goes on until the handshake is over, the transport would block or something fails. On
// kTlsWouldBlock the caller clears the state and calls again; the library resumes at the step it
// had reached. The return value is meaningful only once the handshake is over.
uint32_t TlsContextProcessHandshake(TlsContext* context, TlsErrorState* state)
{
    if (!UsableContext(context, state))
        return kTlsVerifyFatal;
    while (!HandshakeOver(context))
    {
        const int result = mbedtls_ssl_handshake_step(&context->ssl);
        if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE)
        {
            Raise(state, kTlsWouldBlock);
            break;
        }
        if (result != 0)
        {
            RaiseLibrary(state, result);
            break;
        }
        // The server's request has been read and the client's certificate message is still to be
        // written. This is the only moment to supply one, and stepping one state at a time instead
        // of running the whole handshake is what makes it visible.
        if (!context->server && context->ssl.state == MBEDTLS_SSL_CLIENT_CERTIFICATE && context->ssl.handshake != nullptr &&
            context->ssl.client_auth && context->certificateCallback != nullptr)
        {
            TlsRef certificate = kTlsInvalidRef;
            TlsRef key = kTlsInvalidRef;
            TlsErrorState answer = TlsErrorStateCreate();
            context->certificateCallback(context->certificateData, context, context->hostName, context->hostNameLength,
                                         nullptr, 0, &certificate, &key, &answer);
            const bool haveCertificate = Certificate(certificate) != nullptr;
            const bool haveKey = Key(key) != nullptr;
            // Giving neither chain nor key is allowed and means going on without a certificate;
            // giving just one of them is an error.
            if (answer.code != kTlsSuccess || haveCertificate != haveKey)
            {
                context->verifyResult = kTlsVerifyFatal;
                Raise(state, kTlsInternalError, answer.code);
                break;
            }
            if (haveCertificate)
            {
                const int own = mbedtls_ssl_set_hs_own_cert(&context->ssl, Certificate(certificate), Key(key));
                if (own != 0)
                {
                    RaiseLibrary(state, own);
                    break;
                }
            }
        }
    }
    // All bits set means that the library has no session to report on yet.
    const uint32_t flags = mbedtls_ssl_get_verify_result(&context->ssl);
    if (flags == 0xFFFFFFFFu)
        return context->verifyResult;
    // The two masked bits carry nothing new. BADCERT_OTHER is BridgeVerify's own mark for an
    // answer already in verifyResult, and a skipped check is covered by its initial value.
    return context->verifyResult |
           TlsMapVerifyFlags(flags & ~static_cast<uint32_t>(MBEDTLS_X509_BADCERT_SKIP_VERIFY | MBEDTLS_X509_BADCERT_OTHER));
}

namespace
{
// Shared checks of read, write and close; false when the operation must not go on.
bool ReadyForData(TlsContext* context, TlsErrorState* state)
{
    if (!HandshakeOver(context))
    {
        Raise(state, kTlsInvalidState);
        return false;
    }
    if (context->closed)
    {
        Raise(state, kTlsStreamClosed);
        return false;
    }
    return true;
}

// Turns the library's single result, a count or a negative code, into a count and a state. A close
// from the peer marks the context closed, which also refuses later writes.
size_t DataResult(TlsContext* context, int result, TlsErrorState* state)
{
    if (result >= 0)
        return static_cast<size_t>(result);
    if (result == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY)
    {
        context->closed = true;
        Raise(state, kTlsStreamClosed);
    }
    else if (result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE)
        Raise(state, kTlsWouldBlock);
    else
        RaiseLibrary(state, result);
    return 0;
}
} // namespace

size_t TlsContextRead(TlsContext* context, uint8_t* buffer, size_t size, TlsErrorState* state)
{
    if (!Usable(state))
        return 0;
    if (context == nullptr || buffer == nullptr)
    {
        Raise(state, kTlsInvalidArgument);
        return 0;
    }
    // State is checked before size, so a zero-length call still reports a closed stream. It then
    // returns without entering the library.
    if (!ReadyForData(context, state) || size == 0)
        return 0;
    return DataResult(context, mbedtls_ssl_read(&context->ssl, buffer, size), state);
}

// The library may take only part of the data, so the caller must go on from the returned count.
// After kTlsWouldBlock the same data has to be offered again, as a record may be half sent.
size_t TlsContextWrite(TlsContext* context, const uint8_t* data, size_t size, TlsErrorState* state)
{
    if (!Usable(state))
        return 0;
    if (context == nullptr || data == nullptr)
    {
        Raise(state, kTlsInvalidArgument);
        return 0;
    }
    if (!ReadyForData(context, state) || size == 0)
        return 0;
    return DataResult(context, mbedtls_ssl_write(&context->ssl, data, size), state);
}

void TlsContextNotifyClose(TlsContext* context, TlsErrorState* state)
{
    if (!UsableContext(context, state))
        return;
    if (!ReadyForData(context, state))
        return;
    const int result = mbedtls_ssl_close_notify(&context->ssl);
    // The context counts as closed only once the notice is out. If the transport would block,
    // closed stays false and the call can be repeated.
    if (result == 0)
        context->closed = true;
    else
        DataResult(context, result, state);
}

// Also accepts a half-built context from a failed creation. It sends no closing notice;
// TlsContextNotifyClose must come first if the peer is to get one.
void TlsContextFree(TlsContext* context)
{
    if (context == nullptr)
        return;
    mbedtls_x509_crt_free(&context->clientAuthenticationChain);
    mbedtls_pk_free(&context->ownKey);
    mbedtls_x509_crt_free(&context->ownChain);
    mbedtls_ssl_free(&context->ssl);
    mbedtls_ssl_config_free(&context->config);
    if (context->hostName != nullptr)
        ZORVA_FREE(kMemSecure, context->hostName);
    if (context->cipherSuites != nullptr)
        ZORVA_FREE(kMemSecure, context->cipherSuites);
    ZORVA_DELETE(context, kMemSecure);
}

void TlsRandomGenerateBytes(uint8_t* buffer, size_t size, TlsErrorState* state)
{
    if (!Usable(state))
        return;
    if (buffer == nullptr)
    {
        Raise(state, kTlsInvalidArgument);
        return;
    }
    TlsSharedState& shared = SharedState();
    for (size_t done = 0; done < size;)
    {
        // The generator refuses requests above its limit, so larger ones are split. With a limit
        // of 1024, 2500 bytes are fetched as 1024, 1024 and 452. After a failure the buffer may be
        // partly filled and must not be used.
        const size_t block = std::min<size_t>(size - done, MBEDTLS_CTR_DRBG_MAX_REQUEST);
        const int result = mbedtls_ctr_drbg_random(&shared.drbg, buffer + done, block);
        if (result != 0)
        {
            const bool entropy = result == MBEDTLS_ERR_CTR_DRBG_ENTROPY_SOURCE_FAILED ||
                                 result == MBEDTLS_ERR_CTR_DRBG_REQUEST_TOO_BIG;
            Raise(state, entropy ? kTlsEntropySourceFailure : kTlsInternalError, result);
            return;
        }
        done += block;
    }
}

void TlsSetDefaultKeyPassword(const char* password)
{
    // A std::string cannot be assigned from a null pointer, so null is stored as an empty string.
    DefaultKeyPassword() = password != nullptr ? password : "";
}

// The pointer leads into the shared string and may dangle after the next TlsSetDefaultKeyPassword.
const char* TlsGetDefaultKeyPassword()
{
    return DefaultKeyPassword().c_str();
}

const TlsInterface* GetTlsInterface()
{
    // Filled by position, so the order must follow the members of TlsInterface; the compiler
    // notices a swap only where the types differ. The table is static, and the returned pointer
    // stays valid for the whole run.
    static const TlsInterface s_Interface = {
        kTlsInvalidRef,
        {kTlsProtocol10, kTlsProtocol12},
        &TlsErrorStateCreate,
        &TlsErrorStateRaise,
        &TlsKeyGetRef,
        &TlsKeyParseDer,
        &TlsKeyParsePem,
        &TlsKeyFree,
        &TlsX509ExportDer,
        &TlsX509ListGetRef,
        &TlsX509ListGetX509,
        &TlsX509ListCreate,
        &TlsX509ListAppend,
        &TlsX509ListAppendDer,
        &TlsX509ListAppendPem,
        &TlsX509ListFree,
        &TlsX509VerifyDefaultCa,
        &TlsX509VerifyExplicitCa,
        &TlsContextCreateServer,
        &TlsContextCreateClient,
        &TlsContextRequireClientAuthentication,
        &TlsContextSetCertificateCallback,
        &TlsContextSetTraceCallback,
        &TlsContextSetX509VerifyCallback,
        &TlsContextSetSupportedCipherSuites,
        &TlsContextGetCipherSuite,
        &TlsContextGetProtocol,
        &TlsContextProcessHandshake,
        &TlsContextRead,
        &TlsContextWrite,
        &TlsContextNotifyClose,
        &TlsContextFree,
        &TlsRandomGenerateBytes,
    };
    return &s_Interface;
}
