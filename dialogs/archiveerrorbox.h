// The one way a window shows an engine failure: an error box whose text is the Chinese sentence for
// the failure with the file it concerns (app/archiveerrortext.h), and whose secondary text is the
// engine's English message. Window thread only; returns when the box is closed.
#pragma once

#include <filesystem>
#include <string>

#include "engine/archivetypes.h"
#include "platform/dui/windowmessages.h"

void ShowArchiveError(HWND owner, const std::wstring& caption, const PelkArchive::ArchiveError& error,
                      const std::filesystem::path& subject = {});
