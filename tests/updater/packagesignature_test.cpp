/*
 * Signs a test package with certificates from TestCertificates and checks the verdict of
 * VerifyPackageSignature. The parameterized suite varies the signer. The PackageSignature fixture
 * signs once in SetUp and then rewrites that signed file: it changes bytes, cuts or prefixes data,
 * or replaces the trailer's length field. These variants show that each changed or malformed file
 * is refused and that the verdict depends on the expected publisher name.
 */
#include "updater/packagesignature.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/testcertificates.h"
#include "tests/support/testsupport.h"

namespace {

using PelkTest::TestCertificates;
using PelkTest::TestSigner;

const std::string kPackage = "#!/bin/sh\nexit 0\n" + std::string(70000, 'p');

// EXPECT_GE rather than ASSERT_GE, because gtest's fatal assertions only work in functions
// returning void; the descriptor is closed once verification returns.
PelkUpdater::SignatureVerdict Verify(const std::filesystem::path& file, const std::wstring& publisher) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << file;
    const auto verdict =
        PelkUpdater::VerifyPackageSignature(fd, {publisher, TestCertificates::Get().rootCertificate});
    ::close(fd);
    return verdict;
}

struct SignerCase {
    const char* name;
    // Pointer to member naming which signer of TestCertificates to use; the test applies it with
    // .* to the shared instance.
    const TestSigner TestCertificates::*signer;
    bool trusted;
};

class PackageSignatureBySigner : public testing::TestWithParam<SignerCase> {};

TEST_P(PackageSignatureBySigner, OnlyTheTrustedCodeSigningPublisherPasses) {
    const auto& row = GetParam();
    PelkTest::TempDir folder;
    PelkTest::WriteFile(folder / "package", kPackage);
    TestCertificates::Get().Sign(folder / "package", TestCertificates::Get().*row.signer);
    const auto verdict = Verify(folder / "package", L"PelkCompress Test Publisher");
    EXPECT_EQ(verdict.trusted, row.trusted) << verdict.reason;
}

INSTANTIATE_TEST_SUITE_P(Updater, PackageSignatureBySigner,
                         testing::Values(SignerCase{"Publisher", &TestCertificates::publisher, true},
                                         SignerCase{"OtherName", &TestCertificates::otherName, false},
                                         // OpenSSL's "any" purpose would take a TLS server's certificate.
                                         SignerCase{"TlsCertificateWithTheRightName",
                                                    &TestCertificates::tlsServer, false},
                                         SignerCase{"UntrustedRoot", &TestCertificates::untrusted, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class PackageSignature : public testing::Test {
protected:
    void SetUp() override {
        PelkTest::WriteFile(folder_ / "package", kPackage);
        TestCertificates::Get().Sign(folder_ / "package", TestCertificates::Get().publisher);
        signed_ = PelkTest::ReadFile(folder_ / "package");
    }
    bool Trusted(const std::string& bytes, const std::wstring& publisher = L"PelkCompress Test Publisher") {
        PelkTest::WriteFile(folder_ / "variant", bytes);
        return Verify(folder_ / "variant", publisher).trusted;
    }
    // The signed file with its signature's length field replaced.
    std::string WithLength(std::uint64_t length) const {
        auto bytes = signed_;
        // The trailer is the last 16 bytes: an 8-byte little-endian length followed by the 8-byte
        // PELKSIG1 tag. Byte i holds bits 8i to 8i+7, so 300 becomes 2C 01 00 00 00 00 00 00.
        for (int i = 0; i < 8; ++i)
            bytes[bytes.size() - 16 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
        return bytes;
    }

    PelkTest::TempDir folder_;
    std::string signed_;
};

TEST_F(PackageSignature, ChangedOrUnsignedBytesAreRefused) {
    EXPECT_TRUE(Trusted(signed_));
    EXPECT_FALSE(Trusted(kPackage)) << "no trailer";
    auto changed = signed_;
    changed[100] ^= 1;
    EXPECT_FALSE(Trusted(changed)) << "a package byte changed";
    // Eight bytes: the tag alone, with no room for the length field in front of it.
    EXPECT_FALSE(Trusted("PELKSIG1")) << "trailer shorter than itself";
    EXPECT_FALSE(Trusted(signed_.substr(0, 10) + signed_.substr(20))) << "bytes cut from the package";
    EXPECT_FALSE(Trusted("x" + signed_)) << "bytes put in front";
}

TEST_F(PackageSignature, BrokenTrailersAreRefusedWithoutReadingOutOfBounds) {
    EXPECT_FALSE(Trusted(WithLength(0)));
    // One byte more than the 16-byte trailer leaves in front of it; the next two lengths are the
    // largest possible value and one above the allowed maximum.
    EXPECT_FALSE(Trusted(WithLength(signed_.size() - 15)));
    EXPECT_FALSE(Trusted(WithLength(UINT64_MAX)));
    EXPECT_FALSE(Trusted(WithLength(PelkUpdater::kMaxSignatureBytes + 1)));
    auto garbage = kPackage + std::string(300, '\x30');
    // A length of 300 (2C 01) covers exactly the 300 filler bytes, so the size checks pass and
    // only the contents are wrong.
    garbage += std::string("\x2c\x01\0\0\0\0\0\0", 8) + "PELKSIG1";
    EXPECT_FALSE(Trusted(garbage)) << "a trailer over bytes that are no signature";
}

TEST_F(PackageSignature, WithoutAPublisherNothingIsTrusted) {
    // An empty expected publisher, and one that is only a prefix of the signer's name, are both
    // refused.
    EXPECT_FALSE(Trusted(signed_, L""));
    EXPECT_FALSE(Trusted(signed_, L"PelkCompress Test"));
}

}  // namespace
