// The commands of the context menu: texts, verbs, help texts and the main program's arguments for
// each mode, in one table.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace ShellExtension {

enum class ContextMenuMode {
    None,             // no menu built for the current selection yet
    ArchiveCommands,  // exactly one archive selected
    AddCommands,      // anything else
};

struct ContextMenuCommand {
    const wchar_t* text;  // null: a label built from the selection
    const wchar_t* verb;
    const wchar_t* helpWide;
    const char* helpAnsi;
    const char* programSwitch;  // null: the path alone (open in the main window)
};

std::span<const ContextMenuCommand> CommandsOf(ContextMenuMode mode);

// The main program's arguments for command `index` of `mode`: its switch, then one absolute path
// per element (never a quoted string: a path is never read as an option or split).
std::vector<std::string> MainProgramArguments(ContextMenuMode mode, size_t index,
                                              const std::vector<std::filesystem::path>& selection);

}  // namespace ShellExtension
