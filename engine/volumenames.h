// Numbered volume names: "name.001", "name.002", ... A numbered extension is "." and exactly three
// digits, never ".000". The rules live in platform/ (the shell extension applies them too); the
// engine names them as its own.
#pragma once

#include "platform/naming/archivenames.h"

namespace PelkArchive {

using Platform::FirstVolumePath;
using Platform::IsNumberedVolumeName;
using Platform::IsVolumeSetMember;

}  // namespace PelkArchive
