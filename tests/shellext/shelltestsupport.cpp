/*
 * Implements the helpers shared by the shell-extension tests. SetAppPath writes into the private
 * registry that the fixture points PELK_REGISTRY_FOLDER at. BuiltMenu runs the load, initialise
 * and menu-building steps in order. WaitForRecord polls for the file the recorder renames into
 * place and parses it.
 */
#include "tests/shellext/shelltestsupport.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/registry/registry.h"
#include "platform/shell/shellregistration.h"
#include "platform/text/utf.h"

namespace ShellTest {

std::filesystem::path HandlerLibrary() {
    return PelkTest::BinaryFolder() / "PelkCompressShellExt.so";
}

std::filesystem::path RecorderProgram() {
    return PelkTest::BinaryFolder() / "shell_recorder";
}

void ShellFixture::SetAppPath(const std::wstring& program) {
    HKEY key = nullptr;
    // An ASSERT in a void function ends only this function, not the calling test.
    ASSERT_EQ(Platform::RegCreateKeyExW(HKEY_CURRENT_USER, Platform::ShellRegistration::kContextMenuKey,
                                        KEY_WRITE, &key),
              ERROR_SUCCESS);
    ASSERT_EQ(Platform::RegSetValueExW(key, Platform::ShellRegistration::kAppPathValue, REG_SZ, program),
              ERROR_SUCCESS);
    Platform::RegCloseKey(key);
}

Record ShellFixture::WaitForRecord() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The recorder renames a finished file into place, so once the file exists it holds a whole
    // record. Polling gives up after 30 seconds.
    while (!HasRecord() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    Record record;
    if (!HasRecord()) {
        ADD_FAILURE() << "the started program recorded nothing";
        return record;
    }
    const std::string text = PelkTest::ReadFile(recordings / "record");
    std::vector<std::string> fields;
    // Fields end in NUL, so "a\0b\0/tmp/x\0" gives arguments {"a", "b"} and folder "/tmp/x". A
    // trailing piece without a NUL is dropped.
    for (size_t start = 0, end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        fields.push_back(text.substr(start, end - start));
    if (fields.empty()) return record;
    record.workingFolder = fields.back();
    fields.pop_back();
    record.arguments = fields;
    return record;
}

BuiltMenu::BuiltMenu(const std::vector<std::filesystem::path>& selection, UINT flags) {
    std::vector<std::wstring> paths;
    for (const auto& path : selection)
        paths.push_back(Platform::WideFromPath(path));
    // Each step runs only if the previous one succeeded. built therefore ends as the first failure
    // or as QueryContextMenu's result, which the tests read as an item count.
    built = host.Load(HandlerLibrary(), Platform::ShellRegistration::kHandlerClsid);
    if (SUCCEEDED(built)) built = host.Initialize(paths);
    if (SUCCEEDED(built)) built = host.QueryContextMenu(flags);
}

std::vector<std::wstring> BuiltMenu::Verbs() const {
    std::vector<std::wstring> verbs;
    for (const auto& item : host.Items())
        verbs.push_back(item.verb);
    return verbs;
}

std::wstring BuiltMenu::Text(size_t index) const {
    // An index out of range yields a marker text rather than throwing.
    return index < host.Items().size() ? host.Items()[index].text : L"<no item>";
}

std::string Hex(HRESULT result) {
    char text[16];
    // Eight zero-padded hex digits, so 4 prints as 0x00000004.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
    return text;
}

}  // namespace ShellTest
