/*
 * Builds a small certificate hierarchy by running the openssl command in one process-wide
 * temporary folder: two self-signed roots, then four leaf certificates, each signed by one of the
 * roots and each with its own key. Get makes everything on its first call and returns the same
 * paths afterwards. Sign hands a package, a certificate and a key to the packaging script.
 */
#include "tests/support/testcertificates.h"

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace PelkTest {

namespace {

const std::filesystem::path& Folder() {
    // Function-local static: created on first use and removed by its destructor at process exit,
    // after the tests have used the files.
    static const TempDir folder;
    return folder.Path();
}

void MakeRoot(const std::string& name) {
    // Writes NAME.key (EC P-256, unencrypted) and a self-signed NAME.pem marked as a CA, valid for
    // 30 days.
    const auto base = Folder() / name;
    RunOrFail({"openssl",
               "req",
               "-x509",
               "-newkey",
               "ec",
               "-pkeyopt",
               "ec_paramgen_curve:P-256",
               "-nodes",
               "-keyout",
               base.string() + ".key",
               "-out",
               base.string() + ".pem",
               "-days",
               "30",
               "-subj",
               "/CN=" + name,
               "-addext",
               "basicConstraints=critical,CA:TRUE",
               "-addext",
               "keyUsage=critical,keyCertSign,cRLSign"});
}

TestSigner MakeSigner(const std::string& name, const std::string& commonName, const std::string& usage,
                      const std::string& root) {
    const auto base = (Folder() / name).string();
    // The extension file makes the leaf a non-CA whose extended usage is `usage`, so signers can
    // differ by that alone.
    WriteFile(
        base + ".ext",
        "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=" + usage + "\n");
    RunOrFail({"openssl", "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
               "-keyout", base + ".key", "-out", base + ".csr", "-subj", "/O=Pelk Tests/CN=" + commonName});
    const auto rootBase = (Folder() / root).string();
    // -CAcreateserial writes a serial file beside the root the first time and reuses it for later
    // leaves.
    RunOrFail({"openssl", "x509", "-req", "-in", base + ".csr", "-CA", rootBase + ".pem", "-CAkey",
               rootBase + ".key", "-CAcreateserial", "-days", "30", "-extfile", base + ".ext", "-out",
               base + ".pem"});
    return {base + ".pem", base + ".key"};
}

}  // namespace

const TestCertificates& TestCertificates::Get() {
    static const TestCertificates made = [] {
        TestCertificates certificates;
        // Roots are made first because every signer needs its root's key and certificate.
        MakeRoot("testroot");
        MakeRoot("strangerroot");
        certificates.rootCertificate = Folder() / "testroot.pem";
        certificates.publisher = MakeSigner("publisher", kTestPublisher, "codeSigning", "testroot");
        certificates.otherName = MakeSigner("othername", "Someone Else", "codeSigning", "testroot");
        certificates.tlsServer = MakeSigner("tlsserver", kTestPublisher, "serverAuth", "testroot");
        certificates.untrusted = MakeSigner("untrusted", kTestPublisher, "codeSigning", "strangerroot");
        return certificates;
    }();
    return made;
}

void TestCertificates::Sign(const std::filesystem::path& package, const TestSigner& signer) const {
    RunOrFail({std::string(PELK_SOURCE_FOLDER) + "/packaging/sign-package.sh", package.string(),
               signer.certificate.string(), signer.key.string()});
}

}  // namespace PelkTest
