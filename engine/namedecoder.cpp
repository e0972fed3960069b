#include "engine/namedecoder.h"

#include <iconv.h>
#include <uchardet/uchardet.h>

#include <algorithm>
#include <memory>

#include "platform/text/utf.h"

namespace PelkArchive {

namespace {

const auto kNoConverter = reinterpret_cast<iconv_t>(-1);

iconv_t ConverterOf(void* handle) {
    return static_cast<iconv_t>(handle);
}

// Characters no legacy name decodes to: C1 controls (a byte read as a character of its own number
// means the wrong table) and the private use area, where the East Asian code pages put their
// user-defined characters and where U+EF80..U+EFFF stand for undecoded bytes. Big5 names read as
// GBK often land there, so rejecting it settles many ties before the detector is asked.
bool IsNameCharacter(wchar_t c) {
    return !(c >= 0x80 && c <= 0x9F) && !(c >= 0xE000 && c <= 0xF8FF);
}

bool AreNameCharacters(std::wstring_view text) {
    return std::all_of(text.begin(), text.end(), IsNameCharacter);
}

constexpr size_t kDetectorSampleLimit = 64 * 1024;
// Below this many bytes that are not ASCII the detector guesses (two GBK characters come out as
// KOI8-R), so it is not asked and the user's language decides.
constexpr size_t kDetectorMinimumBytes = 16;

// The detector's names of what it finds, for the encodings read here.
const std::pair<const char*, NameEncoding> kDetectorNames[] = {
    {"gb18030", NameEncoding::Gb18030},    {"gbk", NameEncoding::Gb18030},
    {"gb2312", NameEncoding::Gb18030},     {"big5", NameEncoding::Big5},
    {"shift_jis", NameEncoding::ShiftJis}, {"euc-kr", NameEncoding::EucKr},
    {"uhc", NameEncoding::EucKr},          {"ibm866", NameEncoding::Cp866},
    {"koi8-r", NameEncoding::Koi8R},       {"windows-1251", NameEncoding::Cp1251},
};

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

// The first names, up to 64 KiB, each on a line of its own.
std::string DetectorSample(std::string_view names) {
    std::string sample(names.substr(0, std::min(names.size(), kDetectorSampleLimit)));
    std::replace(sample.begin(), sample.end(), '\0', '\n');
    return sample;
}

size_t NonAsciiBytes(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(),
                                             [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
}

}  // namespace

ByteNameDecoder::ByteNameDecoder(NameEncoding encoding) : encoding_(encoding) {
    const char* name = InfoOf(encoding).converter;
    if (encoding == NameEncoding::Utf8 || !*name) return;
    const iconv_t converter = ::iconv_open("WCHAR_T", name);
    if (converter != kNoConverter) converter_ = converter;
}

ByteNameDecoder::~ByteNameDecoder() {
    if (converter_) ::iconv_close(ConverterOf(converter_));
}

bool ByteNameDecoder::DecodeStrictly(std::string_view bytes, std::wstring& text) {
    text.clear();
    if (!converter_) {
        if (encoding_ != NameEncoding::Utf8) return false;
        text = Platform::WideFromUtf8(bytes);
    } else if (DecodeRun(bytes, text) != bytes.size()) {
        return false;
    }
    return AreNameCharacters(text);
}

void ByteNameDecoder::DecodeKeepingBytes(std::string_view bytes, std::wstring& text) {
    text.clear();
    if (!converter_) {
        text = Platform::WideFromUtf8(bytes);
        return;
    }
    while (!bytes.empty()) {
        const size_t start = text.size();
        const size_t used = DecodeRun(bytes, text);
        // A run that decodes to what stands for bytes is worth no more than the bytes themselves.
        if (!AreNameCharacters(std::wstring_view(text).substr(start))) {
            text.resize(start);
            text += Platform::WideFromUtf8(bytes.substr(0, used));
        }
        bytes.remove_prefix(used);
        if (bytes.empty()) break;
        text.push_back(static_cast<wchar_t>(0xEF00 + static_cast<unsigned char>(bytes.front())));
        bytes.remove_prefix(1);
    }
}

size_t ByteNameDecoder::DecodeRun(std::string_view bytes, std::wstring& out) {
    const iconv_t converter = ConverterOf(converter_);
    ::iconv(converter, nullptr, nullptr, nullptr, nullptr);  // a new name starts in the initial state
    const size_t start = out.size();
    // No candidate makes more than one character of a byte.
    out.resize(start + bytes.size());
    auto* input = const_cast<char*>(bytes.data());
    size_t inputLeft = bytes.size();
    auto* output = reinterpret_cast<char*>(out.data() + start);
    size_t outputLeft = bytes.size() * sizeof(wchar_t);
    ::iconv(converter, &input, &inputLeft, &output, &outputLeft);
    out.resize(start + (bytes.size() * sizeof(wchar_t) - outputLeft) / sizeof(wchar_t));
    return bytes.size() - inputLeft;
}

std::optional<NameEncoding> DetectNameEncoding(std::string_view sample) {
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(
        uchardet_new(), &uchardet_delete);
    if (!detector) return std::nullopt;
    sample = sample.substr(0, std::min(sample.size(), kDetectorSampleLimit));
    if (uchardet_handle_data(detector.get(), sample.data(), sample.size()) != 0) return std::nullopt;
    uchardet_data_end(detector.get());
    const std::string_view found = uchardet_get_charset(detector.get());
    for (const auto& [name, encoding] : kDetectorNames) {
        if (EqualsIgnoringAsciiCase(found, name)) return encoding;
    }
    return std::nullopt;
}

NameEncoding ChooseNameEncoding(std::string_view names, std::string_view language, std::wstring& decoded) {
    decoded.clear();
    if (names.empty()) return NameEncoding::Utf8;
    const std::string sample = DetectorSample(names);
    std::optional<NameEncoding> detected;
    if (NonAsciiBytes(sample) >= kDetectorMinimumBytes) detected = DetectNameEncoding(sample);
    if (detected && ByteNameDecoder(*detected).DecodeStrictly(names, decoded)) return *detected;
    for (NameEncoding candidate : CandidateOrder(language)) {
        if (candidate == detected) continue;
        if (InfoOf(candidate).singleByte && !IsNativeSingleByte(candidate, language)) continue;
        if (ByteNameDecoder(candidate).DecodeStrictly(names, decoded)) return candidate;
    }
    decoded.clear();
    return NameEncoding::Utf8;
}

}  // namespace PelkArchive
