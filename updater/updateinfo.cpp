/*
 * Reads the update service's JSON answer into UpdateInfo without exceptions, accepting fields
 * either inside a "data" object or at the root, sent as strings or integers.
 */
#include "updater/updateinfo.h"

#include <nlohmann/json.hpp>

#include "platform/text/utf.h"

namespace PelkUpdater {

namespace {

using Json = nlohmann::json;

// Integers become their decimal text, so 42 becomes L"42"; booleans, floats, arrays and null give
// empty text, as do a missing member and a non-object.
std::wstring TextField(const Json& object, const char* name) {
    if (!object.is_object()) return {};
    const auto member = object.find(name);
    if (member == object.end()) return {};
    if (member->is_string()) return Platform::WideFromUtf8(member->get_ref<const std::string&>());
    if (member->is_number_unsigned()) return std::to_wstring(member->get<std::uint64_t>());
    if (member->is_number_integer()) return std::to_wstring(member->get<std::int64_t>());
    return {};
}

// The fallback is used whenever the first field gives empty text, including when it is present but
// empty.
std::wstring TextFieldOr(const Json& object, const char* name, const char* fallback) {
    auto text = TextField(object, name);
    return text.empty() ? TextField(object, fallback) : text;
}

bool FlagField(const Json& object, const char* name) {
    if (!object.is_object()) return false;
    const auto member = object.find(name);
    if (member == object.end()) return false;
    if (member->is_boolean()) return member->get<bool>();
    if (member->is_number_unsigned()) return member->get<std::uint64_t>() != 0;
    if (member->is_number_integer()) return member->get<std::int64_t>() != 0;
    if (member->is_string()) {
        const auto& text = member->get_ref<const std::string&>();
        return text == "1" || text == "true" || text == "TRUE";
    }
    return false;
}

// Falls back to the root itself whenever "data" is missing or is not an object.
const Json& FieldHolder(const Json& root) {
    if (root.is_object()) {
        const auto data = root.find("data");
        if (data != root.end() && data->is_object()) return *data;
    }
    return root;
}

}  // namespace

bool ParseUpdateInfo(std::string_view responseText, UpdateInfo& info) {
    const Json root = Json::parse(responseText, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) return false;
    // Once parsing succeeds, info is overwritten even when the result is false.
    const Json& fields = FieldHolder(root);
    info.latestVersion = TextFieldOr(fields, "latestVersion", "version");
    info.downloadUrl = TextField(fields, "downloadUrl");
    info.md5 = TextFieldOr(fields, "md5", "MD5");
    info.forceUpdate = FlagField(fields, "forceUpdate");
    return !info.latestVersion.empty() && !info.downloadUrl.empty();
}

}  // namespace PelkUpdater
