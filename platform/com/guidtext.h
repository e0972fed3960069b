// GUIDs as registry text: "{7E42C6EE-8C34-42AD-A3FA-243E9A6F5C17}" (StringFromGUID2 and
// CLSIDFromString).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/com/unknown.h"

namespace Com {

// Upper-case hexadecimal digits in braces.
std::wstring TextFromGuid(const GUID& guid);
// Accepts exactly the braced form, in either letter case.
std::optional<GUID> GuidFromText(std::wstring_view text);

}  // namespace Com
