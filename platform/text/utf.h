// UTF-8 <-> wide text (wchar_t holds one Unicode scalar value on Linux). File names on Linux are
// bytes that the system treats as UTF-8; these helpers are the one place text crosses that edge.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Platform {

// Invalid or truncated sequences each become U+FFFD; ASCII passes through unchanged.
std::wstring WideFromUtf8(std::string_view utf8);

// Code points that cannot be encoded (surrogates, values above U+10FFFF) become U+FFFD.
std::string Utf8FromWide(std::wstring_view wide);

std::filesystem::path PathFromWide(std::wstring_view wide);
std::wstring WideFromPath(const std::filesystem::path& path);

}  // namespace Platform
