#pragma once
// Certificates made for one test run from fresh P-256 keys that never leave the process (no key is kept in
// the repository). Make gives a self-signed authority for the name "localhost" and the address 127.0.0.1,
// which a test may serve itself or trust as a root; Issue gives a server certificate signed by it.

#include <cstdint>
#include <string>
#include <vector>

struct FixtureCertificate
{
    // Valid from validFrom to validUntil, in seconds relative to now.
    static FixtureCertificate Make(long validFrom = -3600, long validUntil = 24 * 3600);

    // A certificate of this authority for the given alternative names ("DNS:other.example,IP:10.0.0.1"); with
    // an extended key usage ("clientAuth"), it is good for that use only.
    FixtureCertificate Issue(const char* names, const char* extendedKeyUsage = nullptr) const;
    // The same with an RSA key of rsaBits in place of P-256 (0 keeps P-256), and with sha1Signature signed by the
    // authority over SHA-1 in place of SHA-256.
    FixtureCertificate IssueWith(const char* names, int rsaBits, bool sha1Signature) const;

private:
    FixtureCertificate IssueWith(const char* names, const char* extendedKeyUsage, int rsaBits, bool sha1Signature) const;

public:

    std::string certificatePEM;
    std::string keyPEM;
    std::vector<uint8_t> certificateDER;
};
