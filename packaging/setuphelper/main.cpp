// pelksetup: what the install script cannot do with the shell's own tools. It runs from the build
// folder (./pelk install) or from the unpacked installer, never from the install folder.
//
//   pelksetup set HIVE KEY NAME DATA     write a REG_SZ value, creating the key (HIVE: HKCU or HKLM)
//   pelksetup get HIVE KEY NAME          print a value's text and a newline; 1 when there is none
//   pelksetup delete-tree HIVE KEY       delete a key with everything below it; 0 when it is gone
//   pelksetup version FOLDER             print the version that FOLDER/PelkVersion.so reports
//   pelksetup exchange PATH1 PATH2       swap two folders in one step (renameat2 RENAME_EXCHANGE)
//
// Text is UTF-8 both ways. The exit status is 0 on success, 1 on failure (with a line on standard
// error), 2 for a usage error.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "packaging/setuphelper/folderexchange.h"
#include "platform/registry/registry.h"
#include "platform/system/versionlibrary.h"
#include "platform/text/utf.h"

namespace {

int Usage() {
    std::fputs(
        "usage: pelksetup set HIVE KEY NAME DATA | get HIVE KEY NAME | delete-tree HIVE KEY\n"
        "       pelksetup version FOLDER | exchange PATH1 PATH2\n"
        "HIVE: HKCU or HKLM\n",
        stderr);
    return 2;
}

std::optional<HKEY> Hive(const std::string& name) {
    if (name == "HKCU") return HKEY_CURRENT_USER;
    if (name == "HKLM") return HKEY_LOCAL_MACHINE;
    return std::nullopt;
}

int Failed(const char* what, LONG error) {
    std::fprintf(stderr, "pelksetup: %s failed with error %ld\n", what, static_cast<long>(error));
    return 1;
}

int SetValue(HKEY hive, const std::string& key, const std::string& name, const std::string& data) {
    HKEY opened = nullptr;
    LONG error = Platform::RegCreateKeyExW(hive, Platform::WideFromUtf8(key), KEY_SET_VALUE, &opened);
    if (error != ERROR_SUCCESS) return Failed("RegCreateKeyExW", error);
    error =
        Platform::RegSetValueExW(opened, Platform::WideFromUtf8(name), REG_SZ, Platform::WideFromUtf8(data));
    Platform::RegCloseKey(opened);
    return error == ERROR_SUCCESS ? 0 : Failed("RegSetValueExW", error);
}

int GetValue(HKEY hive, const std::string& key, const std::string& name) {
    std::wstring data;
    const LONG error =
        Platform::RegGetValueW(hive, Platform::WideFromUtf8(key), Platform::WideFromUtf8(name), &data);
    if (error != ERROR_SUCCESS) return Failed("RegGetValueW", error);
    std::printf("%s\n", Platform::Utf8FromWide(data).c_str());
    return 0;
}

int DeleteTree(HKEY hive, const std::string& key) {
    const LONG error = Platform::RegDeleteTreeW(hive, Platform::WideFromUtf8(key));
    return error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND ? 0 : Failed("RegDeleteTreeW", error);
}

int PrintVersion(const std::string& folder) {
    const auto version = Platform::ReadInstalledVersion(folder);
    if (!version) {
        std::fprintf(stderr, "pelksetup: no version in %s/PelkVersion.so\n", folder.c_str());
        return 1;
    }
    std::printf("%s\n", Platform::Utf8FromWide(*version).c_str());
    return 0;
}

int Exchange(const std::string& first, const std::string& second) {
    const int error = PelkSetup::ExchangeFolders(first, second);
    if (error == 0) return 0;
    std::fprintf(stderr, "pelksetup: exchanging %s and %s failed: %s\n", first.c_str(), second.c_str(),
                 std::strerror(error));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage();
    const std::string& command = args[0];
    if (command == "version" && args.size() == 2) return PrintVersion(args[1]);
    if (command == "exchange" && args.size() == 3) return Exchange(args[1], args[2]);
    if (args.size() < 3) return Usage();
    const auto hive = Hive(args[1]);
    if (!hive) return Usage();
    if (command == "set" && args.size() == 5) return SetValue(*hive, args[2], args[3], args[4]);
    if (command == "get" && args.size() == 4) return GetValue(*hive, args[2], args[3]);
    if (command == "delete-tree" && args.size() == 3) return DeleteTree(*hive, args[2]);
    return Usage();
}
