#pragma once
// The platform transport of one engine web request, as far as the shell's URL-session glue calls it: the
// callbacks through which a running attempt reports its response, data, body needs, errors and the server's
// certificate. Called on the web operation queue's workers; one session's calls come one at a time.

#include <cstdint>

class TransportiPhone
{
public:
    virtual ~TransportiPhone() = default;

    virtual void OnResponseStatus(int32_t status) = 0;
    // Zero-terminated UTF-8 texts.
    virtual void OnResponseHeader(const char* name, const char* value) = 0;
    // The low 32 bits of the largest content length announced so far.
    virtual void OnResponseHeadersDone(uint32_t expectedLength) = 0;
    virtual void OnResponseData(const uint8_t* bytes, uint32_t length, uint32_t expectedLength) = 0;
    // count: in the most bytes wanted, out the bytes available (0 once nothing is left).
    virtual const uint8_t* GetBodyChunk(uint32_t* count) = 0;
    virtual void BodyChunkSent(uint32_t count) = 0;
    // The URL-loading system's error code.
    virtual void OnTaskError(int64_t platformCode) = 0;
    virtual void OnTaskComplete() = 0;
    // DER bytes of the server's leaf certificate; true accepts the server.
    virtual bool OnServerCertificate(const uint8_t* der, uint32_t length) = 0;
};
