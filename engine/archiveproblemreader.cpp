#include "engine/archiveproblemreader.h"

namespace PelkArchive {

namespace {

UInt32 ReadFlags(IInArchive* archive, PROPID id) {
    Com::PropVariant value;
    if (archive->GetArchiveProperty(id, value.Receive()) != S_OK || value.Type() != VT_UI4) return 0;
    return value.Get().ulVal;
}

// The handler's text, as a list of at most one word.
std::vector<std::wstring> ReadText(IInArchive* archive, PROPID id) {
    Com::PropVariant value;
    if (archive->GetArchiveProperty(id, value.Receive()) == S_OK && value.Type() == VT_BSTR &&
        value.Get().bstrVal && *value.Get().bstrVal)
        return {Com::TextFromLibrary(value.Get().bstrVal)};
    return {};
}

}  // namespace

ArchiveProblems ReadArchiveProblems(IInArchive* archive) {
    ArchiveProblems problems;
    if (!archive) return problems;
    problems.errors = ProblemFlagWords(ReadFlags(archive, ArchiveProperty::kErrorFlags));
    problems.warnings = ProblemFlagWords(ReadFlags(archive, ArchiveProperty::kWarningFlags));
    // A text is added unless the flags already said the same.
    problems.Add({ReadText(archive, ArchiveProperty::kError), ReadText(archive, ArchiveProperty::kWarning)});
    return problems;
}

}  // namespace PelkArchive
