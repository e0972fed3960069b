/*
 * Verifies a package that carries its own detached CMS signature in a trailer at its end, reading
 * only through the given descriptor. ReadTrailer finds the signature's length and where the signed
 * bytes end; the DER is then read, parsed and its shape checked before any trust store is built.
 * CMS_verify hashes the signed range, streamed from the descriptor by a custom BIO, and matches it
 * against the signature. Only after that does CheckSigner judge the signer's chain, key usages and
 * common name. Every refusal goes through Refused.
 */
#include "updater/packagesignature.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/text/utf.h"

namespace PelkUpdater {

namespace {

// Eight bytes of little-endian signature length followed by the eight-byte magic.
constexpr std::uint64_t kTrailerBytes = 16;

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* object) const { Free(object); }
};
using CmsPointer = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo, CMS_ContentInfo_free>>;
using StorePointer = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using StoreContextPointer = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>>;
using BioPointer = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// For stacks that own their certificates, as CMS_get1_certs returns them: each certificate is
// freed along with the stack.
void FreeCertificates(STACK_OF(X509) * certificates) {
    sk_X509_pop_free(certificates, X509_free);
}
// For stacks that borrow their certificates, as CMS_get0_signers returns them: only the stack
// itself is freed.
void FreeCertificateList(STACK_OF(X509) * certificates) {
    sk_X509_free(certificates);
}
using CertificatesPointer = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), FreeCertificates>>;
using CertificateListPointer = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), FreeCertificateList>>;

// Clears OpenSSL's per-thread error queue so the failures of this check are not left behind for
// the next OpenSSL caller to find.
SignatureVerdict Refused(std::string reason) {
    ERR_clear_error();
    return {false, std::move(reason)};
}

// Uses pread, which leaves the descriptor's file position untouched; EINTR is retried, and a zero
// read (end of file before size bytes) or an error gives false.
bool ReadExactly(int descriptor, void* buffer, std::size_t size, std::uint64_t offset) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t got = ::pread(descriptor, bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

// Where the signature lies: the bytes it covers are [0, contentBytes).
struct TrailerLayout {
    std::uint64_t contentBytes = 0;
    std::uint64_t signatureBytes = 0;
};

// Example: a 1000-byte file whose first eight trailer bytes hold 512 gives contentBytes 1000 - 16
// - 512 = 472 and signatureBytes 512. Only regular files pass, and the length must be non-zero,
// within kMaxSignatureBytes and fit before the trailer, so contentBytes cannot wrap below zero.
std::optional<TrailerLayout> ReadTrailer(int descriptor) {
    struct stat st {};
    if (::fstat(descriptor, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    unsigned char tail[kTrailerBytes];
    if (size < kTrailerBytes || !ReadExactly(descriptor, tail, sizeof tail, size - kTrailerBytes))
        return std::nullopt;
    if (std::memcmp(tail + 8, kSignatureMagic, 8) != 0) return std::nullopt;
    std::uint64_t length = 0;
    // The length is little-endian: tail[7] is the most significant byte, so it is shifted in
    // first.
    for (int i = 7; i >= 0; --i)
        length = (length << 8) | tail[i];
    if (length == 0 || length > kMaxSignatureBytes || length > size - kTrailerBytes) return std::nullopt;
    return TrailerLayout{size - kTrailerBytes - length, length};
}

// A read-only BIO over [0, end) of a descriptor, so the signed bytes stream from the very file
// that was checked and are never held in memory whole.
struct RangeSource {
    int descriptor;
    std::uint64_t position;
    std::uint64_t end;
};

// Serves at most min(left, size) bytes from position and advances it, so reads never pass end;
// returning 0 marks the end of the range.
int RangeRead(BIO* bio, char* buffer, int size) {
    auto* source = static_cast<RangeSource*>(BIO_get_data(bio));
    const auto left = source->end - source->position;
    if (left == 0 || size <= 0) return 0;
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(left, static_cast<unsigned>(size)));
    ssize_t got;
    do {
        got = ::pread(source->descriptor, buffer, wanted, static_cast<off_t>(source->position));
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return -1;  // the file is shorter than it was: never a match
    source->position += static_cast<std::uint64_t>(got);
    return static_cast<int>(got);
}

long RangeControl(BIO* bio, int command, long, void*) {
    const auto* source = static_cast<RangeSource*>(BIO_get_data(bio));
    switch (command) {
        case BIO_CTRL_EOF:
            return source->position >= source->end;
        case BIO_CTRL_FLUSH:
            return 1;
        default:
            return 0;
    }
}

// Built once on first use (a function-local static, so its initialisation is thread-safe) and kept
// for the life of the process. The create callback marks each new BIO as initialised, without
// which BIO_read refuses it; the RangeSource is attached afterwards with BIO_set_data.
const BIO_METHOD* RangeMethod() {
    static BIO_METHOD* method = [] {
        BIO_METHOD* created = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "package range");
        BIO_meth_set_read(created, RangeRead);
        BIO_meth_set_ctrl(created, RangeControl);
        BIO_meth_set_create(created, [](BIO* bio) {
            BIO_set_init(bio, 1);
            return 1;
        });
        return created;
    }();
    return method;
}

// d2i_CMS_ContentInfo advances cursor past what it decoded, so a cursor short of the vector's end
// means trailing bytes.
CmsPointer ParseSignature(const std::vector<unsigned char>& der) {
    const unsigned char* cursor = der.data();
    CmsPointer cms(d2i_CMS_ContentInfo(nullptr, &cursor, static_cast<long>(der.size())));
    // Bytes after the structure would be unsigned and unexplained.
    if (cms && cursor != der.data() + der.size()) cms.reset();
    return cms;
}

// Checks, in this order, that the structure is SignedData, is detached (no embedded content), has
// one signer and digests with SHA-256; returns the first failure's reason, nothing when all hold.
std::optional<std::string> SignatureShapeProblem(CMS_ContentInfo* cms) {
    if (OBJ_obj2nid(CMS_get0_type(cms)) != NID_pkcs7_signed) return "the signature is not CMS SignedData";
    ASN1_OCTET_STRING** content = CMS_get0_content(cms);
    if (content && *content) return "the signature carries content instead of covering the package";
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms);
    if (!signers || sk_CMS_SignerInfo_num(signers) != 1)
        return "the signature does not have exactly one signer";
    X509_ALGOR* digest = nullptr;
    CMS_SignerInfo_get0_algs(sk_CMS_SignerInfo_value(signers, 0), nullptr, nullptr, &digest, nullptr);
    if (!digest || OBJ_obj2nid(digest->algorithm) != NID_sha256)
        return "the signature's digest is not SHA-256";
    return std::nullopt;
}

// The system's default certificate locations are always loaded; the extra file, when given, adds
// to them, and a failure to load either gives null.
StorePointer TrustStore(const std::filesystem::path& extraCaFile) {
    StorePointer store(X509_STORE_new());
    if (!store || X509_STORE_set_default_paths(store.get()) != 1) return nullptr;
    if (!extraCaFile.empty() && X509_STORE_load_file(store.get(), extraCaFile.c_str()) != 1) return nullptr;
    return store;
}

// OpenSSL's purposes do not fit: S/MIME signing refuses code-signing certificates, and "any"
// accepts a TLS server's. The chain is checked without a purpose, the usage here.
bool IsCodeSigningCertificate(X509* certificate) {
    // X509_get_key_usage reports every bit set when the certificate has no key usage extension, so
    // only a key usage that is present and omits digital signature is refused.
    const bool hasExtendedUsage = (X509_get_extension_flags(certificate) & EXFLAG_XKUSAGE) != 0;
    if (!hasExtendedUsage || !(X509_get_extended_key_usage(certificate) & XKU_CODE_SIGN)) return false;
    return (X509_get_key_usage(certificate) & KU_DIGITAL_SIGNATURE) != 0;
}

// Gives the subject's common name as UTF-8 only when there is exactly one: searching again after
// the first index finds any second entry, which refuses the name. ASN1_STRING_to_UTF8 allocates
// the copy, freed once it is in the string.
std::optional<std::string> CommonName(X509* certificate) {
    X509_NAME* subject = X509_get_subject_name(certificate);
    const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (index < 0 || X509_NAME_get_index_by_NID(subject, NID_commonName, index) >= 0) return std::nullopt;
    unsigned char* utf8 = nullptr;
    const int length =
        ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index)));
    if (length < 0) return std::nullopt;
    std::string name(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(length));
    OPENSSL_free(utf8);
    return name;
}

// The carried certificates serve only as untrusted intermediates; roots come from the store alone.
bool ChainIsTrusted(X509_STORE* store, X509* signer, STACK_OF(X509) * carried) {
    StoreContextPointer context(X509_STORE_CTX_new());
    return context && X509_STORE_CTX_init(context.get(), store, signer, carried) == 1 &&
           X509_verify_cert(context.get()) == 1;
}

// Runs after CMS_verify, which skipped signer certificate checks: the single signer must chain to
// the store, carry code-signing usage and have a common name equal to the publisher in UTF-8.
SignatureVerdict CheckSigner(CMS_ContentInfo* cms, X509_STORE* store, const std::wstring& publisher) {
    CertificateListPointer signers(CMS_get0_signers(cms));
    if (!signers || sk_X509_num(signers.get()) != 1) return Refused("the signer's certificate is missing");
    X509* signer = sk_X509_value(signers.get(), 0);
    CertificatesPointer carried(CMS_get1_certs(cms));
    if (!ChainIsTrusted(store, signer, carried.get())) return Refused("the signer is not trusted");
    if (!IsCodeSigningCertificate(signer)) return Refused("the signer's certificate is not for code signing");
    const auto name = CommonName(signer);
    if (!name || *name != Platform::Utf8FromWide(publisher))
        return Refused("the signer is not the publisher");
    return {true, {}};
}

}  // namespace

SignatureVerdict VerifyPackageSignature(int descriptor, const SignaturePolicy& policy) {
    if (policy.publisher.empty()) return Refused("no publisher is configured");
    const auto layout = ReadTrailer(descriptor);
    if (!layout) return Refused("the package carries no signature trailer");
    std::vector<unsigned char> der(layout->signatureBytes);
    if (!ReadExactly(descriptor, der.data(), der.size(), layout->contentBytes))
        return Refused("the signature cannot be read");
    const auto cms = ParseSignature(der);
    if (!cms) return Refused("the signature is not DER CMS");
    if (auto problem = SignatureShapeProblem(cms.get())) return Refused(*problem);
    const auto store = TrustStore(policy.extraCaFile);
    if (!store) return Refused("the trusted certificates cannot be loaded");
    // source lives in this stack frame and content is declared after it, so the BIO is freed
    // before the data it points at.
    RangeSource source{descriptor, 0, layout->contentBytes};
    BioPointer content(BIO_new(RangeMethod()));
    if (!content) return Refused("out of memory");
    // CMS_BINARY, in the call below, makes CMS_verify hash the streamed bytes unchanged, with no
    // MIME text line-ending conversion.
    BIO_set_data(content.get(), &source);
    // The signature over the bytes first; the signer's chain and name are checked below.
    if (CMS_verify(cms.get(), nullptr, store.get(), content.get(), nullptr,
                   CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1)
        return Refused("the signature does not match the package");
    return CheckSigner(cms.get(), store.get(), policy.publisher);
}

}  // namespace PelkUpdater
