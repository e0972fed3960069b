/*
 * Turns an engine error into a modal error box. DescribeArchiveError supplies the main text and
 * the detail, and the caller supplies the owner and the caption.
 */
#include "dialogs/archiveerrorbox.h"

#include "app/archiveerrortext.h"
#include "platform/dui/messagebox.h"

void ShowArchiveError(HWND owner, const std::wstring& caption, const PelkArchive::ArchiveError& error,
                      const std::filesystem::path& subject) {
    const ArchiveErrorText described = DescribeArchiveError(error, subject);
    MessageBoxRecord box;
    box.owner = owner;
    box.text = described.text;
    box.caption = caption;
    box.type = MB_ICONERROR;
    box.detail = described.detail;
    ShowMessageBox(box);
}
