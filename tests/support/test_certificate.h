// A self-signed TLS certificate for the loopback test servers, made at test time.
#pragma once

#include <string>

namespace tessholm::test {

struct TestCertificate {
    std::string certificate_pem;  // X.509, subject and issuer CN=127.0.0.1, names 127.0.0.1 and localhost
    std::string private_key_pem;  // P-256 key, PKCS#8, unencrypted
};

// Generated once per test process and valid from an hour ago for a day. No
// system trusts it, so a client that verifies certificates must refuse it.
const TestCertificate& self_signed_loopback_certificate();

}  // namespace tessholm::test
