#pragma once
// OpenSSL's certificate library, opened on first use like libcurl and SDL: certificates and trust are made
// only by runs that check a server or a pinned key, and libcurl brings the library along when it loads.

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

namespace ios
{
struct CryptoFunctions
{
    decltype(&::d2i_X509) d2i_X509;
    decltype(&::i2d_X509) i2d_X509;
    decltype(&::X509_free) X509_free;
    decltype(&::X509_STORE_new) X509_STORE_new;
    decltype(&::X509_STORE_free) X509_STORE_free;
    decltype(&::X509_STORE_set_default_paths) X509_STORE_set_default_paths;
    decltype(&::X509_STORE_add_cert) X509_STORE_add_cert;
    decltype(&::X509_STORE_CTX_new) X509_STORE_CTX_new;
    decltype(&::X509_STORE_CTX_free) X509_STORE_CTX_free;
    decltype(&::X509_STORE_CTX_init) X509_STORE_CTX_init;
    decltype(&::X509_STORE_CTX_get_error) X509_STORE_CTX_get_error;
    decltype(&::X509_STORE_CTX_set_error) X509_STORE_CTX_set_error;
    decltype(&::X509_STORE_CTX_get0_chain) X509_STORE_CTX_get0_chain;
    decltype(&::X509_STORE_CTX_get0_cert) X509_STORE_CTX_get0_cert;
    decltype(&::X509_STORE_CTX_get0_param) X509_STORE_CTX_get0_param;
    decltype(&::X509_VERIFY_PARAM_set1_host) X509_VERIFY_PARAM_set1_host;
    decltype(&::X509_VERIFY_PARAM_set1_ip_asc) X509_VERIFY_PARAM_set1_ip_asc;
    decltype(&::X509_verify_cert) X509_verify_cert;
    // The certificate stacks' typed helpers are inline wrappers of these.
    decltype(&::OPENSSL_sk_new_null) sk_new_null;
    decltype(&::OPENSSL_sk_free) sk_free;
    decltype(&::OPENSSL_sk_push) sk_push;
    decltype(&::OPENSSL_sk_num) sk_num;
    decltype(&::OPENSSL_sk_value) sk_value;
};

// The opened library's table, or null (said once on the error stream) when it or a function is missing.
const CryptoFunctions* Crypto();
} // namespace ios
