// Certificates and keys for signature tests, made once per test program with the openssl command
// in a temporary folder: a test root, and signers that differ in one property each.
#pragma once

#include <filesystem>
#include <string>

namespace PelkTest {

inline constexpr char kTestPublisher[] = "PelkCompress Test Publisher";

struct TestSigner {
    std::filesystem::path certificate;
    std::filesystem::path key;
};

class TestCertificates {
public:
    // Made on first use; fails the calling test when the openssl command does.
    static const TestCertificates& Get();

    std::filesystem::path rootCertificate;  // the CA file the updater is given
    TestSigner publisher;                   // code signing, common name kTestPublisher, issued by the root
    TestSigner otherName;                   // code signing, another common name
    TestSigner tlsServer;                   // TLS server usage only, common name kTestPublisher
    TestSigner untrusted;                   // like `publisher`, but issued by a root nobody trusts

    // Appends a signature of `package` by `signer` and the trailer (packaging/sign-package.sh).
    void Sign(const std::filesystem::path& package, const TestSigner& signer) const;

private:
    TestCertificates() = default;
};

}  // namespace PelkTest
