/*
 * Tests RAR volume naming: the name of the next volume, the first volume of a set found on disk,
 * and the whole set listed from its first volume.
 */
#include "platform/naming/rarvolumenames.h"

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace {

using namespace Platform;
using Paths = std::vector<std::filesystem::path>;

TEST(RarVolumeNames, NextVolume) {
    const struct {
        const char* volume;
        const char* next;
    } rows[] = {{"/in/set.part1.rar", "/in/set.part2.rar"},
                {"/in/set.part9.rar", "/in/set.part10.rar"},
                {"/in/set.part01.rar", "/in/set.part02.rar"},
                {"/in/set.part099.rar", "/in/set.part100.rar"},
                {"/in/SET.PART3.RAR", "/in/SET.PART4.RAR"},
                {"/in/set.rar", "/in/set.r00"},
                {"/in/SET.RAR", "/in/SET.R00"},
                {"/in/set.r00", "/in/set.r01"},
                {"/in/set.r09", "/in/set.r10"},
                {"/in/set.r99", "/in/set.s00"},
                {"/in/set.z99", ""},
                {"/in/set.zip", ""},
                {"/in/.part1.rar", "/in/.part1.r00"},
                {"/in/set.part.rar", "/in/set.part.r00"}};
    // Two schemes: partN.rar counts up keeping at least its digit width (part9 to part10, part01
    // to part02), and .rar goes on to .r00 through .r99, then .s00, with no next after .z99. A
    // part with no digits or no name before it falls to the second scheme, and letter case is
    // kept.
    for (const auto& row : rows)
        EXPECT_EQ(NextRarVolumePath(row.volume), std::filesystem::path(row.next)) << row.volume;
}

TEST(RarVolumeNames, FirstVolumeOfExistingSets) {
    PelkTest::TempDir dir;
    for (const char* name : {"new.part01.rar", "new.part02.rar", "new.part03.rar", "old.rar", "old.r00",
                             "old.r01", "lone.part2.rar", "plain.rar", "OLD2.RAR", "OLD2.R00"})
        PelkTest::WriteFile(dir / name, "x");
    const struct {
        const char* member;
        const char* first;  // empty: not a member of a set whose first volume exists
    } rows[] = {{"new.part03.rar", "new.part01.rar"},
                {"new.part01.rar", "new.part01.rar"},
                {"old.r01", "old.rar"},
                {"old.r00", "old.rar"},
                {"old.rar", "old.rar"},
                {"OLD2.R00", "OLD2.RAR"},
                {"plain.rar", "plain.rar"},
                {"lone.part2.rar", ""},
                {"missing.r05", ""},
                {"new.part03.zip", ""}};
    for (const auto& row : rows) {
        const auto first = FirstRarVolumePath(dir / row.member);
        // lone.part2.rar has no part1 beside it and missing.r05 no .rar, so neither has a first
        // volume; a .zip is no RAR name.
        if (*row.first == '\0') {
            EXPECT_FALSE(first) << row.member;
        } else {
            EXPECT_EQ(first, dir / row.first) << row.member;
        }
    }
    // A set runs from the first volume through each next name that exists, in order.
    EXPECT_EQ(RarVolumeSet(dir / "new.part01.rar"),
              (Paths{dir / "new.part01.rar", dir / "new.part02.rar", dir / "new.part03.rar"}));
    EXPECT_EQ(RarVolumeSet(dir / "old.rar"), (Paths{dir / "old.rar", dir / "old.r00", dir / "old.r01"}));
    EXPECT_EQ(RarVolumeSet(dir / "plain.rar"), (Paths{dir / "plain.rar"}));
}

}  // namespace
