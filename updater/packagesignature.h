// The signature an update package carries inside itself, and its check (WinVerifyTrust with the
// signer's name compared to the publisher).
//
// A signed package is the installer's own bytes followed by a trailer:
//
//   [package bytes][signature: DER, length L][L: 8 bytes, little-endian][magic "PELKSIG1"]
//
// The signature is a detached CMS (PKCS #7) SignedData over exactly the package bytes, digest
// SHA-256, with exactly one signer whose certificate (and any intermediate certificate) it carries.
// docs/updater.md shows how to make one with the openssl command (packaging/sign-package.sh).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace PelkUpdater {

inline constexpr char kSignatureMagic[8] = {'P', 'E', 'L', 'K', 'S', 'I', 'G', '1'};
inline constexpr std::uint64_t kMaxSignatureBytes = 1024 * 1024;

struct SignaturePolicy {
    std::wstring publisher;             // the signer's common name must equal it; empty: none does
    std::filesystem::path extraCaFile;  // trusted besides the system's store; empty for none
};

struct SignatureVerdict {
    bool trusted = false;
    std::string reason;  // why not, in English, for the log
};

// Checks the package open at `descriptor` (read with pread; never by name, so what is checked is
// what the caller goes on to use). Trusted only when the trailer is sound, the signature matches
// the bytes, the signer's chain leads to a trusted root (the system's store or the extra CA file),
// the signer's certificate names code signing among its extended key usages (and, when it limits
// its key usage, allows digital signatures), and its common name is the publisher.
SignatureVerdict VerifyPackageSignature(int descriptor, const SignaturePolicy& policy);

}  // namespace PelkUpdater
