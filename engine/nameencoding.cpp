/*
 * Holds the table of legacy name encodings and derives the order in which they are tried from a
 * locale string such as "zh_TW.UTF-8". The locale is split into a lower-cased language code and
 * territory. The code picks the East Asian order and decides whether the three Cyrillic
 * single-byte code pages go first or last. NameEncodingFromName matches keys, converter names and
 * a few aliases, all compared in lower case.
 */
#include "engine/nameencoding.h"

#include <algorithm>
#include <cstdlib>

namespace PelkArchive {

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return LowerAscii(c); });
    return lower;
}

// The language part ("zh", "ja") and the territory ("TW") of "zh_TW.UTF-8@variant".
std::string_view LanguageCode(std::string_view language) {
    // find_first_of returns npos when none of "_.@" occurs, and min with size then keeps the whole
    // string: "ja" gives "ja", "zh_TW.UTF-8" gives "zh".
    return language.substr(0, std::min(language.find_first_of("_.@"), language.size()));
}

std::string_view Territory(std::string_view language) {
    const size_t underscore = language.find('_');
    if (underscore == std::string_view::npos) return {};
    // The territory starts after the first underscore and stops at the encoding or modifier:
    // "zh_TW.UTF-8@x" gives "TW". No underscore means no territory.
    const auto rest = language.substr(underscore + 1);
    return rest.substr(0, std::min(rest.find_first_of(".@"), rest.size()));
}

bool IsCyrillicLanguage(std::string_view code) {
    return code == "ru" || code == "uk" || code == "be" || code == "bg" || code == "kk";
}

}  // namespace

const std::vector<NameEncodingInfo>& NameEncodings() {
    // The function-local static is built once, on the first call, in the order NameEncodings
    // promises: Utf8 first.
    static const std::vector<NameEncodingInfo> kEncodings = {
        {NameEncoding::Utf8, "utf-8", "", L"Unicode (UTF-8)", false},
        {NameEncoding::Gb18030, "gbk", "GB18030", L"简体中文 (GBK)", false},
        {NameEncoding::Big5, "big5", "CP950", L"繁體中文 (Big5)", false},
        {NameEncoding::ShiftJis, "shift_jis", "CP932", L"日本語 (Shift_JIS)", false},
        {NameEncoding::EucKr, "euc-kr", "CP949", L"한국어 (EUC-KR)", false},
        {NameEncoding::Cp866, "cp866", "CP866", L"Русский (CP866)", true},
        {NameEncoding::Koi8R, "koi8-r", "KOI8-R", L"Русский (KOI8-R)", true},
        {NameEncoding::Cp1251, "cp1251", "CP1251", L"Русский (Windows-1251)", true},
    };
    return kEncodings;
}

const NameEncodingInfo& InfoOf(NameEncoding encoding) {
    const auto& encodings = NameEncodings();
    const auto found = std::find_if(encodings.begin(), encodings.end(),
                                    [&](const NameEncodingInfo& info) { return info.encoding == encoding; });
    // An encoding missing from the table, such as Automatic, falls back to the Utf8 entry at the
    // front.
    return found == encodings.end() ? encodings.front() : *found;
}

std::optional<NameEncoding> NameEncodingFromName(std::string_view name) {
    const std::string lower = LowerAscii(name);
    if (lower == "auto") return NameEncoding::Automatic;
    for (const auto& info : NameEncodings()) {
        // Converter names are lowered too, so "CP932" or "Gb18030" matches in any letter case.
        if (lower == info.key || lower == LowerAscii(info.converter)) return info.encoding;
    }
    static const std::pair<const char*, NameEncoding> kOtherNames[] = {
        {"utf8", NameEncoding::Utf8},          {"gb2312", NameEncoding::Gb18030},
        {"cp936", NameEncoding::Gb18030},      {"sjis", NameEncoding::ShiftJis},
        {"shift-jis", NameEncoding::ShiftJis}, {"uhc", NameEncoding::EucKr},
        {"ibm866", NameEncoding::Cp866},       {"windows-1251", NameEncoding::Cp1251},
    };
    for (const auto& [other, encoding] : kOtherNames) {
        if (lower == other) return encoding;
    }
    return std::nullopt;
}

std::string UserLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable set to an empty string is passed over like an unset one.
        if (value && *value) return value;
    }
    return {};
}

std::vector<NameEncoding> CandidateOrder(std::string_view language) {
    using E = NameEncoding;
    const std::string code = LowerAscii(LanguageCode(language));
    const std::string territory = LowerAscii(Territory(language));
    const std::vector<E> singleByte = {E::Cp866, E::Cp1251, E::Koi8R};
    std::vector<E> order;
    // Only the Taiwan, Hong Kong and Macao territories put Big5 first; "zh_CN" or a bare "zh"
    // falls to the default GBK-first order.
    if (code == "zh" && (territory == "tw" || territory == "hk" || territory == "mo"))
        order = {E::Big5, E::Gb18030, E::ShiftJis, E::EucKr};
    else if (code == "ja")
        order = {E::ShiftJis, E::Gb18030, E::Big5, E::EucKr};
    else if (code == "ko")
        order = {E::EucKr, E::Gb18030, E::Big5, E::ShiftJis};
    else
        order = {E::Gb18030, E::Big5, E::ShiftJis, E::EucKr};
    // A Russian system's archives are in its own code page, which decodes anything: it goes first.
    if (IsCyrillicLanguage(code))
        order.insert(order.begin(), singleByte.begin(), singleByte.end());
    else
        order.insert(order.end(), singleByte.begin(), singleByte.end());
    return order;
}

bool IsNativeSingleByte(NameEncoding encoding, std::string_view language) {
    // This is true only when the encoding is single-byte and the language code is one of the five
    // Cyrillic ones; the territory plays no part.
    return InfoOf(encoding).singleByte && IsCyrillicLanguage(LowerAscii(LanguageCode(language)));
}

}  // namespace PelkArchive
