#include "engine/passwordprobe.h"

#include <tuple>
#include <unordered_set>

#include "engine/sessionhandles.h"
#include "engine/sevenzipinterfaces.h"

namespace PelkArchive {

namespace {

std::optional<UInt32> BlockOf(IInArchive* archive, std::uint32_t index) {
    Com::PropVariant value;
    if (archive->GetProperty(index, ItemProperty::kBlock, value.Receive()) != S_OK) return std::nullopt;
    if (value.Type() != VT_UI4) return std::nullopt;
    return value.Get().ulVal;
}

}  // namespace

std::optional<std::uint32_t> PasswordProbeItem(const ArchiveSession& session) {
    IInArchive* handler = HandlesOf(session).archive.Get();
    std::unordered_set<UInt32> blocksSeen;
    std::optional<std::uint32_t> best;
    // Lower is better: empty items last, then by the bytes to decode.
    std::tuple<bool, std::uint64_t> bestCost{};
    for (const auto& item : session.items) {
        if (!item.isEncrypted || item.isDirectory) continue;
        std::uint64_t bytes = item.packedSize;
        if (const auto block = BlockOf(handler, item.index)) {
            // Items of a block are listed in their order inside it; only the first one is cheap.
            if (!blocksSeen.insert(*block).second) continue;
            bytes = item.size;
        }
        const std::tuple<bool, std::uint64_t> cost{item.size == 0, bytes};
        if (!best || cost < bestCost) {
            best = item.index;
            bestCost = cost;
        }
    }
    return best;
}

}  // namespace PelkArchive
