/*
 * Turns version texts into lists of digit runs and compares them component by component.
 * GetCurrentVersion supplies the installed side from the install folder's version library.
 */
#include "updater/versions.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/system/versionlibrary.h"

namespace PelkUpdater {

namespace {

std::vector<std::int32_t> VersionComponents(const std::wstring& text) {
    constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
    std::vector<std::int32_t> components;
    bool inNumber = false;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            inNumber = false;
            continue;
        }
        if (!inNumber) components.push_back(0);
        inNumber = true;
        auto& value = components.back();
        const int digit = c - L'0';
        // The test (max - digit) / 10 computes value * 10 + digit only when it fits, so 3000000000
        // stops at 2147483647 and later digits keep it there.
        value = value > (kLargest - digit) / 10 ? kLargest : value * 10 + digit;
    }
    return components;
}

}  // namespace

int CompareVersions(const std::wstring& installed, const std::wstring& latest) {
    const auto left = VersionComponents(installed);
    const auto right = VersionComponents(latest);
    // Shorter lists are padded with 0. 1.2 against 1.2.1 returns -1 at index 2, and a text with no
    // digits is an empty list that equals 0.0.0.0.
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const auto a = i < left.size() ? left[i] : 0;
        const auto b = i < right.size() ? right[i] : 0;
        if (a != b) return a < b ? -1 : 1;
    }
    return 0;
}

std::wstring GetCurrentVersion(const std::filesystem::path& installDirectory) {
    // The fallback compares older than any latest version with a nonzero component, so an
    // unreadable library leads on to the package phase.
    return Platform::ReadInstalledVersion(installDirectory).value_or(L"0.0.0.0");
}

}  // namespace PelkUpdater
