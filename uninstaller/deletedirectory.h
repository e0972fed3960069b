// Removing a folder with everything it holds, as far as it can be removed.
#pragma once

#include <filesystem>

namespace Pelk {

// Removes `folder` (a trailing "/" is ignored) and all it holds; what cannot be removed stays and
// the folder with it. The walk never descends into a link: a link, also one planted where a
// folder was, is removed itself and its target stays. Every step works relative to a descriptor of
// the folder above it, so replacing a folder by a link during the walk cannot redirect it. A
// `folder` that is itself a link is removed as a link. False only when the folder cannot be read
// (missing, not a folder, no permission).
bool deleteDirectory(const std::filesystem::path& folder);

}  // namespace Pelk
