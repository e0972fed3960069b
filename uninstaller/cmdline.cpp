/*
 * Scans the text once from left to right, filling a map of switch name to value in which a later
 * switch of the same name replaces the earlier value.
 */
#include "uninstaller/cmdline.h"

namespace Marlo::core {

namespace {

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r';
}

}  // namespace

CCmdLine::CCmdLine(std::wstring_view text) {
    std::size_t at = 0;
    const std::size_t end = text.size();
    while (at < end) {
        const wchar_t c = text[at];
        if (c == L'"') {
            // Quoted text outside a switch is skipped whole.
            const auto close = text.find(L'"', at + 1);
            // An unclosed quote skips everything to the end.
            at = close == std::wstring_view::npos ? end : close + 1;
            continue;
        }
        // A "-" or "/" inside a word also starts a switch: "a/b" yields the switch "b".
        if (c != L'-' && c != L'/') {
            ++at;
            continue;
        }
        std::size_t nameEnd = at + 1;
        while (nameEnd < end && !IsBlank(text[nameEnd]) && text[nameEnd] != L'=')
            ++nameEnd;
        const std::wstring name(text.substr(at + 1, nameEnd - at - 1));
        std::wstring value;
        at = nameEnd;
        if (at < end && text[at] == L'=') {
            ++at;
            // Example: `/path="C:\a b" -silence` yields path = "C:\a b" and silence with an empty
            // value; an unclosed quote takes the rest of the text.
            if (at < end && text[at] == L'"') {
                const auto close = text.find(L'"', at + 1);
                const auto valueEnd = close == std::wstring_view::npos ? end : close;
                value = text.substr(at + 1, valueEnd - at - 1);
                at = close == std::wstring_view::npos ? end : close + 1;
            } else {
                std::size_t valueEnd = at;
                while (valueEnd < end && !IsBlank(text[valueEnd]))
                    ++valueEnd;
                value = text.substr(at, valueEnd - at);
                at = valueEnd;
            }
        }
        // A lone "-" or "/" gives an empty name and is dropped.
        if (!name.empty()) switches_[name] = value;
    }
}

std::wstring CCmdLine::Value(const std::wstring& name) const {
    const auto found = switches_.find(name);
    return found == switches_.end() ? std::wstring() : found->second;
}

}  // namespace Marlo::core
