/*
 * Computes MD5 digests through OpenSSL's EVP interface and normalizes stated digests for
 * comparison. DescriptorMd5Hex feeds the whole descriptor to the digest in 64 KiB chunks via
 * HashAll and renders the result with Hex. FileMd5Hex opens a path and delegates to it.
 * NormalizeMd5 strips separators and lower-cases, so a stated digest and a computed one compare
 * equal.
 */
#include "updater/md5.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <cwctype>
#include <memory>

namespace PelkUpdater {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

std::wstring Hex(const unsigned char* bytes, unsigned count) {
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    for (unsigned i = 0; i < count; ++i) {
        // High nibble first, then low: byte 0xA5 gives "a5".
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0xF]);
    }
    return text;
}

bool HashAll(int descriptor, EVP_MD_CTX* context) {
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kChunkBytes]);
    for (off_t offset = 0;;) {
        // An explicit offset leaves the descriptor's position alone. EINTR retries the same
        // offset, and a read of 0 bytes is the end of the file.
        const ssize_t got = ::pread(descriptor, buffer.get(), kChunkBytes, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (EVP_DigestUpdate(context, buffer.get(), static_cast<std::size_t>(got)) != 1) return false;
        offset += got;
    }
}

}  // namespace

std::wstring DescriptorMd5Hex(int descriptor) {
    DigestContext context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // The unique_ptr frees the context on every return path.
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return {};
    if (!HashAll(descriptor, context.get())) return {};
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned length = 0;
    // For MD5, length comes back as 16, giving 32 hex digits.
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) return {};
    return Hex(digest.data(), length);
}

std::wstring FileMd5Hex(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) return {};
    auto hex = DescriptorMd5Hex(descriptor);
    ::close(descriptor);
    return hex;
}

std::wstring NormalizeMd5(const std::wstring& text) {
    std::wstring normalized;
    for (const wchar_t c : text) {
        // "D4-1D 8C" becomes "d41d8c".
        if (c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'-') continue;
        normalized.push_back(static_cast<wchar_t>(std::towlower(c)));
    }
    return normalized;
}

}  // namespace PelkUpdater
