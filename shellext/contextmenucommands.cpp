/*
 * Holds one fixed command table per menu mode and turns a chosen command into the main program's
 * argument list. The handler inserts a table's entries in order, so an entry's position is both
 * its menu identifier offset and the index passed back here.
 */
#include "shellext/contextmenucommands.h"

namespace ShellExtension {

namespace {

// Entry 3 has no fixed text and shows the extract-folder label built from the archive name.
constexpr ContextMenuCommand kArchiveCommands[] = {
    {L"用Pelk压缩打开(Q)", L"PelkCompressArchiveOpen", L"用Pelk压缩打开压缩包",
     "Open archive with PelkCompress", nullptr},
    {L"解压到(F)...", L"PelkCompressExtractDialog", L"选择目标位置并解压",
     "Extract archive with destination dialog", "--extract-dialog"},
    {L"解压到当前文件夹(X)", L"PelkCompressExtractHere", L"解压到当前文件夹",
     "Extract archive to current folder", "--extract-here"},
    {nullptr, L"PelkCompressExtractFolder", L"解压到同名文件夹", "Extract archive to same-name folder",
     "--extract-folder"},
};

// Entry 1 has no fixed text and shows the built ZIP label.
constexpr ContextMenuCommand kAddCommands[] = {
    {L"添加到压缩文件(A)...", L"PelkCompressAdd", L"打开 Pelk压缩的压缩设置窗口",
     "Open PelkCompress compression dialog", "--compress-dialog"},
    {nullptr, L"PelkCompressAddZip", L"压缩为同名 ZIP 文件", "Compress to a same-name ZIP archive",
     "--compress-zip"},
};

}  // namespace

std::span<const ContextMenuCommand> CommandsOf(ContextMenuMode mode) {
    switch (mode) {
        case ContextMenuMode::ArchiveCommands:
            return kArchiveCommands;
        case ContextMenuMode::AddCommands:
            return kAddCommands;
        case ContextMenuMode::None:
            break;
    }
    return {};
}

std::vector<std::string> MainProgramArguments(ContextMenuMode mode, size_t index,
                                              const std::vector<std::filesystem::path>& selection) {
    const auto commands = CommandsOf(mode);
    std::vector<std::string> arguments;
    // The None mode, an out-of-range index or an empty selection gives no arguments, not even the
    // switch.
    if (index >= commands.size() || selection.empty()) return arguments;
    // Example: archive entry 2 on /d/a.zip gives {"--extract-here", "/d/a.zip"}; entry 0 has no
    // switch and gives {"/d/a.zip"}.
    if (commands[index].programSwitch) arguments.emplace_back(commands[index].programSwitch);
    // Archive commands name the one archive; add commands every selected item.
    const size_t count = mode == ContextMenuMode::ArchiveCommands ? 1 : selection.size();
    for (size_t i = 0; i < count; ++i)
        arguments.push_back(std::filesystem::absolute(selection[i]).native());
    return arguments;
}

}  // namespace ShellExtension
