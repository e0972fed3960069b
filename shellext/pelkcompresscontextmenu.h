// The context-menu handler: four archive commands for one selected archive, two add commands for
// anything else; each command starts the main program in the matching mode and does not wait.
//
// A file manager creates it through the class factory and calls Initialize with the selection,
// QueryContextMenu when the menu is built, and InvokeCommand or GetCommandString with identifiers
// relative to the first identifier it offered. A new selection (Initialize) forgets the menu built
// for the old one: until QueryContextMenu runs again, InvokeCommand and GetCommandString answer
// E_INVALIDARG instead of running an old command on new files.
//
// IShellExtInit is the primary interface (IUnknown answers it); IContextMenu is the second
// interface pointer. The reference count is atomic; the last Release frees the menu picture and
// lowers the module's object count. One thread calls the methods (apartment model).
#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell/shellinterfaces.h"
#include "shellext/contextmenucommands.h"

namespace ShellExtension {

class PelkCompressContextMenu final : public IShellExtInit, public IContextMenu {
public:
    PelkCompressContextMenu();  // reference count 1, module object count + 1

    HRESULT QueryInterface(const GUID& iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Initialize(PCIDLIST_ABSOLUTE folder, IDataObject* data, HKEY programIdKey) override;
    HRESULT QueryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast,
                             UINT flags) override;
    HRESULT InvokeCommand(CMINVOKECOMMANDINFO* info) override;
    HRESULT GetCommandString(UINT_PTR idCmd, UINT type, UINT* reserved, char* name, UINT size) override;

private:
    ~PelkCompressContextMenu();

    HRESULT ReadSelection(IDataObject* data);
    HRESULT InsertItems(HMENU menu, UINT indexMenu, UINT idCmdFirst);
    std::wstring TextOf(size_t index) const;
    // The command an invocation names: by index, or by verb (case-insensitively) in the current mode.
    std::optional<size_t> CommandFromVerb(const CMINVOKECOMMANDINFO* info) const;
    std::optional<size_t> CommandNamed(std::wstring_view verb) const;

    std::atomic<ULONG> references_{1};
    std::vector<std::filesystem::path> selection_;
    ContextMenuMode mode_ = ContextMenuMode::None;
    std::wstring addZipLabel_;
    std::wstring extractFolderLabel_;
    HBITMAP menuIcon_ = nullptr;
};

}  // namespace ShellExtension
