/*
 * Carries the handler through the calls a host makes in order: Initialize reads the dropped-file
 * list into absolute paths, QueryContextMenu chooses a mode from that selection, builds labels and
 * a picture and inserts one item per table entry, and InvokeCommand and GetCommandString map an
 * identifier offset or verb back to an entry of the current mode. selection_ and mode_ carry the
 * state between calls; the four handler methods run their bodies through Guarded.
 */
#include "shellext/pelkcompresscontextmenu.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string_view>
#include <utility>

#include "platform/com/hdrop.h"
#include "platform/system/detachedprocess.h"
#include "platform/text/utf.h"
#include "platform/win32/lasterror.h"
#include "shellext/comguard.h"
#include "shellext/mainprogram.h"
#include "shellext/modulestate.h"
#include "shellext/selectionrules.h"

namespace ShellExtension {

namespace {

constexpr UINT kCountQuery = 0xFFFFFFFF;

// Case folding covers ASCII letters only: "pelkcompressadd" matches "PelkCompressAdd", while other
// characters must be equal.
bool SameVerb(std::wstring_view a, std::wstring_view b) {
    const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? c + (L'a' - L'A') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](wchar_t x, wchar_t y) { return lower(x) == lower(y); });
}

// Copies text into a buffer of `size` characters, always ending it with a NUL: E_FAIL when it had
// to be cut (size - 1 characters are kept).
template <typename Char>
HRESULT CopyText(std::basic_string_view<Char> text, Char* buffer, UINT size) {
    // size must be at least 1, or size - 1 wraps. Example: "abcdef" into size 4 keeps "abc" plus
    // the NUL and returns E_FAIL.
    const size_t copied = std::min<size_t>(text.size(), size - 1);
    std::copy_n(text.data(), copied, buffer);
    buffer[copied] = Char{};
    return copied == text.size() ? S_OK : E_FAIL;
}

// Uses the error_code overload so a failure keeps the path as given instead of throwing.
std::filesystem::path Absolute(const std::filesystem::path& path) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute;
}

}  // namespace

PelkCompressContextMenu::PelkCompressContextMenu() {
    ObjectCreated();
}

PelkCompressContextMenu::~PelkCompressContextMenu() {
    DeleteObject(menuIcon_);
    ObjectDestroyed();
}

HRESULT PelkCompressContextMenu::QueryInterface(const GUID& iid, void** object) {
    // Each pointer is cast to its own base so the host gets the matching vtable; IUnknown always
    // yields the IShellExtInit pointer.
    return Com::AnswerInterface(iid, object,
                                {{Com::IID_IUnknown, static_cast<IShellExtInit*>(this)},
                                 {Com::IID_IShellExtInit, static_cast<IShellExtInit*>(this)},
                                 {Com::IID_IContextMenu, static_cast<IContextMenu*>(this)}});
}

ULONG PelkCompressContextMenu::AddRef() {
    return ++references_;
}

ULONG PelkCompressContextMenu::Release() {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT PelkCompressContextMenu::Initialize(PCIDLIST_ABSOLUTE, IDataObject* data, HKEY) {
    return Guarded([&] {
        // Cleared before any check can fail, so a failed Initialize leaves no old selection or
        // menu to act on.
        selection_.clear();
        mode_ = ContextMenuMode::None;
        if (!data) return E_INVALIDARG;
        return ReadSelection(data);
    });
}

HRESULT PelkCompressContextMenu::ReadSelection(IDataObject* data) {
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (const HRESULT got = data->GetData(&format, &medium); FAILED(got)) return got;
    const UINT count = DragQueryFileW(medium.hGlobal, kCountQuery, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The first call gives the length without the NUL; one more character makes room for it,
        // and the second call returns how many it copied.
        std::wstring name(DragQueryFileW(medium.hGlobal, i, nullptr, 0) + 1, L'\0');
        name.resize(DragQueryFileW(medium.hGlobal, i, name.data(), static_cast<UINT>(name.size())));
        while (!name.empty() && name.back() == L'\0')
            name.pop_back();
        if (!name.empty()) selection_.push_back(Absolute(Platform::PathFromWide(name)));
    }
    Com::ReleaseStgMedium(&medium);
    // E_FAIL when no usable name came back, including a count of zero.
    return selection_.empty() ? E_FAIL : S_OK;
}

HRESULT PelkCompressContextMenu::QueryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast,
                                                  UINT flags) {
    return Guarded([&]() -> HRESULT {
        // Returning 0 tells the host that no identifier was used.
        if ((flags & CMF_DEFAULTONLY) || selection_.empty()) return 0;
        // Example: one regular file /d/a.zip gives the four archive commands; a.zip with b.txt, or
        // a folder, gives the two add commands.
        const auto mode = selection_.size() == 1 && IsArchivePath(selection_.front())
                              ? ContextMenuMode::ArchiveCommands
                              : ContextMenuMode::AddCommands;
        const size_t count = CommandsOf(mode).size();
        // Identifiers past idCmdLast would belong to another handler: offer nothing instead.
        if (idCmdLast < idCmdFirst || idCmdLast - idCmdFirst + 1 < count) {
            // Example: first 100 and last 102 leave three identifiers for four archive commands,
            // so none is inserted.
            mode_ = ContextMenuMode::None;
            return 0;
        }
        // The new picture is made before exchange hands back the old one to delete, so menuIcon_
        // never holds a freed handle.
        DeleteObject(std::exchange(menuIcon_, MenuIconBitmap()));
        // mode_ and the built labels must be set before InsertItems, which reads them through
        // TextOf.
        mode_ = mode;
        if (mode == ContextMenuMode::ArchiveCommands)
            extractFolderLabel_ = ExtractFolderLabel(selection_.front());
        if (mode == ContextMenuMode::AddCommands) addZipLabel_ = AddZipLabel(selection_);
        if (const HRESULT inserted = InsertItems(menu, indexMenu, idCmdFirst); FAILED(inserted))
            return inserted;
        // The number of identifiers used, idCmdFirst through idCmdFirst + count - 1: 4 for archive
        // commands.
        return static_cast<HRESULT>(count);
    });
}

std::wstring PelkCompressContextMenu::TextOf(size_t index) const {
    const auto& command = CommandsOf(mode_)[index];
    if (command.text) return command.text;
    return mode_ == ContextMenuMode::ArchiveCommands ? extractFolderLabel_ : addZipLabel_;
}

HRESULT PelkCompressContextMenu::InsertItems(HMENU menu, UINT indexMenu, UINT idCmdFirst) {
    const size_t count = CommandsOf(mode_).size();
    for (size_t i = 0; i < count; ++i) {
        std::wstring text = TextOf(i);
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_FTYPE | (menuIcon_ ? MIIM_BITMAP : 0);
        item.fType = MFT_STRING;
        item.fState = MFS_ENABLED;
        // Item i gets identifier idCmdFirst + i at position indexMenu + i (the true argument means
        // by position), so a returned offset is the table index.
        item.wID = idCmdFirst + static_cast<UINT>(i);
        item.dwTypeData = text.data();
        item.cch = static_cast<UINT>(text.size());
        item.hbmpItem = menuIcon_;
        if (!InsertMenuItemW(menu, indexMenu + static_cast<UINT>(i), true, &item))
            return Platform::LastErrorAsHResult();
    }
    return S_OK;
}

std::optional<size_t> PelkCompressContextMenu::CommandNamed(std::wstring_view verb) const {
    const auto commands = CommandsOf(mode_);
    for (size_t i = 0; i < commands.size(); ++i)
        if (SameVerb(verb, commands[i].verb)) return i;
    return std::nullopt;
}

std::optional<size_t> PelkCompressContextMenu::CommandFromVerb(const CMINVOKECOMMANDINFO* info) const {
    if (!info) return std::nullopt;
    // An integer verb is an identifier offset: its low 16 bits are the index, which InvokeCommand
    // checks against the table.
    if (IsIntResource(info->lpVerb)) return reinterpret_cast<std::uintptr_t>(info->lpVerb) & 0xFFFF;
    // The wide verb is read only when the structure is the extended one and the caller flags
    // Unicode.
    if (info->cbSize >= sizeof(CMINVOKECOMMANDINFOEX) && (info->fMask & CMIC_MASK_UNICODE)) {
        const auto* extended = reinterpret_cast<const CMINVOKECOMMANDINFOEX*>(info);
        // A small value is an index, as MAKEINTRESOURCEW makes it: never read as text.
        if (extended->lpVerbW && IsIntResource(extended->lpVerbW))
            return reinterpret_cast<std::uintptr_t>(extended->lpVerbW) & 0xFFFF;
        if (extended->lpVerbW) {
            if (auto command = CommandNamed(extended->lpVerbW)) return command;
        }
    }
    // Also reached when the wide verb named no command; the ANSI verb is read as UTF-8.
    return CommandNamed(Platform::WideFromUtf8(info->lpVerb));
}

HRESULT PelkCompressContextMenu::InvokeCommand(CMINVOKECOMMANDINFO* info) {
    return Guarded([&]() -> HRESULT {
        const auto command = CommandFromVerb(info);
        if (!command || *command >= CommandsOf(mode_).size() || selection_.empty()) return E_INVALIDARG;
        const auto program = MainProgramPath();
        if (program.empty()) return E_FAIL;
        const auto arguments = MainProgramArguments(mode_, *command, selection_);
        // Example: archive entry 1 on /d/a.zip starts the program with --extract-dialog /d/a.zip,
        // working in /d.
        const auto folder = selection_.front().parent_path();
        const DWORD error = Platform::StartDetachedProcess(program, arguments, folder);
        return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error);
    });
}

HRESULT PelkCompressContextMenu::GetCommandString(UINT_PTR idCmd, UINT type, UINT*, char* name, UINT size) {
    return Guarded([&]() -> HRESULT {
        const auto commands = CommandsOf(mode_);
        // idCmd is an identifier offset, the same index InsertItems used; size 0 is refused
        // because CopyText needs room for the NUL.
        if (idCmd >= commands.size() || !name || size == 0) return E_INVALIDARG;
        const auto& command = commands[idCmd];
        // For the W kinds the buffer holds wchar_t and size counts wide characters.
        auto* wide = reinterpret_cast<wchar_t*>(name);
        switch (type & 0xF) {
            case GCS_VERBA:
                return CopyText(std::string_view(Platform::Utf8FromWide(command.verb)), name, size);
            case GCS_HELPTEXTA:
                return CopyText(std::string_view(command.helpAnsi), name, size);
            case GCS_VERBW:
                return CopyText(std::wstring_view(command.verb), wide, size);
            case GCS_HELPTEXTW:
                return CopyText(std::wstring_view(command.helpWide), wide, size);
            case GCS_VALIDATEA:
            case GCS_VALIDATEW:
                return S_OK;
            default:
                return E_INVALIDARG;
        }
    });
}

}  // namespace ShellExtension
