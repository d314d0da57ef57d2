// The server-trust hook on a libcurl transfer, against a loopback HTTPS server whose certificate the transfer
// trusts: the host taken from the request's URL is what the certificate is checked against, so a hook
// without a host refuses the server before any delegate is asked.

#include "Platform/iOS/URLSessionTrust.h"

#include "Tests/Support/FixtureCertificate.h"
#include "Tests/Support/LoopbackHttpServer.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <string>

TEST(URLSessionTrust, AHookWithoutAHostRefusesEvenATrustedServer)
{
    const FixtureCertificate certificate = FixtureCertificate::Make();
    TemporaryFolder folder;
    folder.WriteFile("trusted.pem", certificate.certificatePEM);
    LoopbackHttpServer server(
        [](const LoopbackHttpRequest&, LoopbackHttpConnection& connection) {
            connection.Send(LoopbackHttpServer::Response(200, "secret"));
        },
        certificate);
    struct Case
    {
        const char* host;
        bool connects;
    };
    const Case cases[] = {{"127.0.0.1", true}, {"", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.host);
        CURL* curl = curl_easy_init();
        ASSERT_NE(nullptr, curl);
        std::string body;
        curl_easy_setopt(curl, CURLOPT_URL, server.Url("/").c_str());
        curl_easy_setopt(curl, CURLOPT_CAINFO, folder.Path("trusted.pem").c_str());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* bytes, size_t size, size_t count, void* user) {
            static_cast<std::string*>(user)->append(bytes, size * count);
            return size * count;
        });
        ios::ServerTrustHook hook;
        hook.host = c.host;
        int asked = 0;
        hook.decide = [&asked](const ios::ServerTrust&) {
            ++asked;
            return ios::AuthChallengeDisposition::kPerformDefaultHandling;
        };
        ASSERT_TRUE(ios::InstallServerTrustHook(curl, hook));
        const CURLcode result = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        EXPECT_EQ(c.connects, result == CURLE_OK) << curl_easy_strerror(result);
        EXPECT_EQ(c.connects ? "secret" : "", body);
        EXPECT_EQ(c.connects ? 1 : 0, asked);
        EXPECT_EQ(c.connects ? 0 : ios::URLError::kServerCertificateUntrusted, hook.failureCode);
    }
}
