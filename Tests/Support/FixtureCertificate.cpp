/*
 * Makes throwaway X.509 certificates and keys in memory with OpenSSL. Make produces a self-signed
 * authority for localhost; Issue and the IssueWith overloads load that authority back from its own
 * PEM text and sign a server certificate with it. Both routes end in Build, which returns the
 * certificate as PEM and DER along with its private key. An issuer or extension that OpenSSL
 * cannot load raises a runtime_error.
 */
#include "Tests/Support/FixtureCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace
{
// The memory belongs to the BIO, so the text is copied out before the BIO is freed. Takes
// ownership of the BIO.
std::string TakeText(BIO* bio)
{
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<size_t>(length));
    BIO_free(bio);
    return text;
}

void AddExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    // Extension values are given inline, so no configuration database is needed to resolve them.
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr)
        throw std::runtime_error("fixture certificate: bad extension");
    // Position -1 appends. The certificate keeps its own copy, which is why the extension is freed
    // here.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// Issuer and issuerKey null: self-signed.
FixtureCertificate Build(const char* commonName, long validFrom, long validUntil, X509* issuer, EVP_PKEY* issuerKey,
                         bool authority, const char* names, const char* extendedKeyUsage, int rsaBits = 0,
                         bool sha1Signature = false)
{
    // A positive rsaBits selects an RSA key of that size; 0 gives an elliptic-curve key on P-256.
    EVP_PKEY* key = rsaBits > 0 ? EVP_RSA_gen(static_cast<unsigned int>(rsaBits)) : EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    if (key == nullptr || certificate == nullptr)
        throw std::runtime_error("fixture certificate: no key");
    // The counter spans all calls, so certificates from the same authority get different serial
    // numbers within a process.
    static long s_Serial = 1;
    // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), s_Serial++);
    // Both times are seconds relative to now, so a negative validUntil makes a certificate that
    // has already expired.
    X509_gmtime_adj(X509_getm_notBefore(certificate), validFrom);
    X509_gmtime_adj(X509_getm_notAfter(certificate), validUntil);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // Without an issuer the certificate names itself, so its subject must be filled in before the
    // issuer name is copied from it.
    X509* signer = issuer != nullptr ? issuer : certificate;
    X509_set_issuer_name(certificate, X509_get_subject_name(signer));
    if (authority)
    {
        AddExtension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(certificate, signer, NID_key_usage, "critical,digitalSignature,keyCertSign");
    }
    else
    {
        AddExtension(certificate, signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(certificate, signer, NID_key_usage, "critical,digitalSignature");
    }
    if (extendedKeyUsage != nullptr)
        AddExtension(certificate, signer, NID_ext_key_usage, extendedKeyUsage);
    AddExtension(certificate, signer, NID_subject_alt_name, names);
    // Signing comes after every field and extension is set, because the signature covers them all.
    X509_sign(certificate, issuerKey != nullptr ? issuerKey : key, sha1Signature ? EVP_sha1() : EVP_sha256());

    FixtureCertificate fixture;
    BIO* pem = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(pem, certificate);
    fixture.certificatePEM = TakeText(pem);
    BIO* keyPem = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(keyPem, key, nullptr, nullptr, 0, nullptr, nullptr);
    fixture.keyPEM = TakeText(keyPem);
    // The first call only measures. The second moves the pointer it is given past the bytes
    // written, hence the separate variable out.
    const int length = i2d_X509(certificate, nullptr);
    fixture.certificateDER.resize(static_cast<size_t>(length));
    unsigned char* out = fixture.certificateDER.data();
    i2d_X509(certificate, &out);
    X509_free(certificate);
    EVP_PKEY_free(key);
    return fixture;
}
} // namespace

FixtureCertificate FixtureCertificate::Make(long validFrom, long validUntil)
{
    // Its own authority, so that a test can trust it as a root.
    return Build("localhost", validFrom, validUntil, nullptr, nullptr, true, "DNS:localhost,IP:127.0.0.1", nullptr);
}

FixtureCertificate FixtureCertificate::Issue(const char* names, const char* extendedKeyUsage) const
{
    return IssueWith(names, extendedKeyUsage, 0, false);
}

FixtureCertificate FixtureCertificate::IssueWith(const char* names, int rsaBits, bool sha1Signature) const
{
    return IssueWith(names, nullptr, rsaBits, sha1Signature);
}

FixtureCertificate FixtureCertificate::IssueWith(const char* names, const char* extendedKeyUsage, int rsaBits,
                                                 bool sha1Signature) const
{
    // These BIOs read the member strings in place without copying them.
    BIO* certificateBio = BIO_new_mem_buf(certificatePEM.data(), static_cast<int>(certificatePEM.size()));
    BIO* keyBio = BIO_new_mem_buf(keyPEM.data(), static_cast<int>(keyPEM.size()));
    X509* issuer = PEM_read_bio_X509(certificateBio, nullptr, nullptr, nullptr);
    EVP_PKEY* issuerKey = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    BIO_free(certificateBio);
    BIO_free(keyBio);
    if (issuer == nullptr || issuerKey == nullptr)
        throw std::runtime_error("fixture certificate: the authority does not load");
    // Valid from an hour ago, which tolerates slightly differing clocks, until 24 * 3600 = 86400
    // seconds from now.
    FixtureCertificate issued =
        Build("Zorva fixture server", -3600, 24 * 3600, issuer, issuerKey, false, names, extendedKeyUsage, rsaBits,
              sha1Signature);
    // Build only borrows the issuer and its key, so they are freed here once it has signed.
    X509_free(issuer);
    EVP_PKEY_free(issuerKey);
    return issued;
}
