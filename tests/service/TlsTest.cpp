// HTTPS with the operator's certificate, and plain HTTP refused anywhere but loopback.
#include "service/ServiceProcess.h"

#include "common/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvend::test {
namespace {

TEST(ServiceTls, ServesHttpsWithTheGivenCertificate) {
    std::string folder = MakeScratchDir("tls");
    std::string command = "cd '" + folder +
                          "' && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
                          " -addext subjectAltName=IP:127.0.0.1 -keyout key.pem -out cert.pem >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ServiceProcess service({"--cert=" + folder + "/cert.pem", "--key=" + folder + "/key.pem"});
    ASSERT_TRUE(service.Start());
    httplib::SSLClient client("127.0.0.1", service.Port());
    client.set_ca_cert_path((folder + "/cert.pem").c_str());
    client.enable_server_certificate_verification(true);
    auto reply = client.Get("/orvend-api/api/oss/clientToken?ext=pdf");
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    EXPECT_EQ(reply->status, 200);
    // The addresses it hands out are https ones.
    EXPECT_NE(reply->body.find("\"host\":\"https://127.0.0.1:" + std::to_string(service.Port())), std::string::npos)
        << reply->body;
    // Plain HTTP on the TLS port gets no answer.
    EXPECT_EQ(service.Get("/orvend-api/api/dispatchTask/getNonceStr").status, 0);
}

TEST(ServiceTls, PlainHttpIsOnlyServedOnLoopback) {
    std::string data = MakeScratchDir("plain");
    std::string command = std::string(ORVEND_BINARY_DIR) + "/orvend-service --data '" + data +
                          "/d' --listen 0.0.0.0:0 >/dev/null 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

} // namespace
} // namespace orvend::test
