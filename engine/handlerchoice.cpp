#include "engine/handlerchoice.h"

#include <algorithm>

namespace PelkArchive {

namespace {

bool ListsExtension(const FormatRecord& format, const std::wstring& extension) {
    const auto& list = format.lowerExtensions;
    return !extension.empty() && std::find(list.begin(), list.end(), extension) != list.end();
}

// -1 when `head` is too short to tell, 1 when a signature stands at the format's offset, else 0.
int SignatureAtOffset(const FormatRecord& format, std::string_view head, bool headIsWholeFile) {
    bool undecided = false;
    for (const std::string& signature : format.signatures) {
        if (head.size() < format.signatureOffset + signature.size()) {
            undecided = undecided || !headIsWholeFile;
        } else if (head.substr(format.signatureOffset, signature.size()) == signature) {
            return 1;
        }
    }
    return undecided ? -1 : 0;
}

bool OpensWithoutStartSignature(const FormatRecord& format) {
    return format.signatures.empty() ||
           format.HasFlag(HandlerFlag::kOpensAtStart | HandlerFlag::kOpensOnlyAtStart |
                          HandlerFlag::kOpensFromEnd);
}

// Handlers named by the extension: those that do not look at the first bytes (reading from the
// end, or with a signature elsewhere or none) first, then those whose signature is at the start,
// then the rest. An image that is both Udf and Iso opens as Udf.
std::vector<const FormatRecord*> ByExtension(const std::vector<const FormatRecord*>& named,
                                             std::string_view head) {
    std::vector<const FormatRecord*> ordered;
    const auto take = [&](auto&& wanted) {
        for (const FormatRecord* format : named) {
            if (std::find(ordered.begin(), ordered.end(), format) == ordered.end() && wanted(*format))
                ordered.push_back(format);
        }
    };
    take([](const FormatRecord& f) { return f.HasFlag(HandlerFlag::kOpensFromEnd); });
    take([](const FormatRecord& f) { return f.signatureOffset != 0 || f.signatures.empty(); });
    take([&](const FormatRecord& f) { return SignatureAtOffset(f, head, false) == 1; });
    take([](const FormatRecord&) { return true; });
    const auto find = [&](const wchar_t* name) {
        return std::find_if(ordered.begin(), ordered.end(),
                            [&](const FormatRecord* f) { return LowerCase(f->name) == name; });
    };
    if (const auto iso = find(L"iso"), udf = find(L"udf"); iso < udf && udf != ordered.end())
        std::iter_swap(iso, udf);
    return ordered;
}

// Handlers not named by the extension that may open the file from its first byte: the split
// handler first, then those whose signature is there (the later in the table the earlier), then
// those that a signature cannot rule out.
std::vector<const FormatRecord*> ByContent(const std::vector<const FormatRecord*>& others,
                                           std::string_view head, bool headIsWholeFile) {
    std::vector<const FormatRecord*> split;
    std::vector<const FormatRecord*> matched;
    std::vector<const FormatRecord*> unsure;
    for (const FormatRecord* format : others) {
        if (format->HasFlag(HandlerFlag::kOnlyByExtension)) continue;
        const int signature = SignatureAtOffset(*format, head, headIsWholeFile);
        if (LowerCase(format->name) == L"split")
            split.push_back(format);
        else if (signature == 1)
            matched.insert(matched.begin(), format);
        else if (signature == -1 || OpensWithoutStartSignature(*format))
            unsure.push_back(format);
    }
    split.insert(split.end(), matched.begin(), matched.end());
    split.insert(split.end(), unsure.begin(), unsure.end());
    return split;
}

}  // namespace

std::vector<HandlerAttempt> PlanHandlerAttempts(const std::vector<FormatRecord>& formats,
                                                const std::filesystem::path& path, std::string_view head,
                                                bool headIsWholeFile) {
    if (head.empty()) return {};
    const std::wstring extension = LookupExtension(path);
    std::vector<const FormatRecord*> named;
    std::vector<const FormatRecord*> others;
    for (const FormatRecord& format : formats)
        (ListsExtension(format, extension) ? named : others).push_back(&format);

    std::vector<HandlerAttempt> attempts;
    for (const FormatRecord* format : ByExtension(named, head))
        attempts.push_back({format, false});
    for (const FormatRecord* format : ByContent(others, head, headIsWholeFile))
        attempts.push_back({format, false});
    for (const FormatRecord* format : others) {
        if (format->HasFlag(HandlerFlag::kFindsStartBySignature) &&
            !format->HasFlag(HandlerFlag::kOnlyByExtension))
            attempts.push_back({format, true});
    }
    return attempts;
}

bool IsAcceptedOpen(const HandlerAttempt& attempt, UInt64 offset, bool dataFollows) {
    if (offset > 0 && !attempt.searchesForStart) return false;
    return !(dataFollows && attempt.format->HasFlag(HandlerFlag::kMayPrecedeArchive));
}

std::vector<HandlerAttempt> VolumeSetAttempts(const std::vector<FormatRecord>& formats) {
    std::vector<HandlerAttempt> attempts;
    for (const FormatRecord* format : SevenZipAndZipFormats(formats))
        attempts.push_back({format, true});
    return attempts;
}

}  // namespace PelkArchive
