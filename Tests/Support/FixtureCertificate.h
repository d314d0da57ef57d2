#pragma once
// A self-signed certificate made for one test run: a fresh P-256 key that never leaves the process (no
// key is kept in the repository), for the name "localhost" and the address 127.0.0.1.

#include <cstdint>
#include <string>
#include <vector>

struct FixtureCertificate
{
    // Valid from validFrom to validUntil, in seconds relative to now.
    static FixtureCertificate Make(long validFrom = -3600, long validUntil = 24 * 3600);

    std::string certificatePEM;
    std::string keyPEM;
    std::vector<uint8_t> certificateDER;
};
