// Archives made at test time: ordinary ones by the 7zz peer, hostile ones (that no archiver writes)
// by a few lines of Python, each named after the fault it shows.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace PelkTest {

// A small tree with a Chinese name, a nested folder and a read-only file:
//   docs/readme.txt, docs/子目录/文件.txt, docs/locked.txt (0444), top.bin
void MakeSampleTree(const std::filesystem::path& root);

// 7zz a ARCHIVE SOURCES... with extra switches, run inside `workingDirectory`.
void Make7zz(const std::filesystem::path& workingDirectory, const std::string& archive,
             const std::vector<std::string>& sources, const std::vector<std::string>& switches = {});

// A ZIP whose entries carry the given names verbatim, each holding "data".
void MakeZipWithNames(const std::filesystem::path& archive, const std::vector<std::string>& names);

// A ZIP with one entry named by `nameBytes` as they are, without the UTF-8 flag, as archivers that
// write names in the system's code page do; it holds "data".
void MakeZipWithByteName(const std::filesystem::path& archive, const std::string& nameBytes);

// A ZIP as archivers on Windows write it ("made by" FAT), with one stored entry per name, named by
// the bytes as they are and holding "data"; with `utf8Flag` every entry carries the UTF-8 flag,
// else none does.
void MakeZipWithRawNames(const std::filesystem::path& archive, const std::vector<std::string>& names,
                         bool utf8Flag = false);

// A tar (GNU format, no extended headers) with one file per name, named by the bytes as they are
// and holding "data".
void MakeTarWithRawNames(const std::filesystem::path& archive, const std::vector<std::string>& names);

// A tar with plain.txt, then a symbolic link, a hard link and a FIFO, then after.txt.
void MakeTarWithLinks(const std::filesystem::path& archive);

// A ZIP whose items end each in another way when extracted in order: kept.txt and written.txt
// (ordinary, "new" and "data"), link (a symbolic link to written.txt), damaged.txt (stored, one
// payload byte flipped: its CRC fails), after.txt ("data"), ../escape.txt (an unsafe path, which
// stops the extraction) and never.txt (not reached).
void MakeZipOfEveryOutcome(const std::filesystem::path& archive);

// Random bytes (incompressible), reproducible from `seed`.
std::string RandomBytes(size_t size, unsigned seed);

}  // namespace PelkTest
