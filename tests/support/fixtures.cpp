/*
 * Builds test inputs on disk: a sample folder tree written directly, ordinary archives made by
 * running the 7zz program, and archives with unusual or hostile contents made by short Python
 * scripts passed to RunPython. Each script gets the archive path and entry names as its
 * command-line arguments. The raw-name helpers turn those arguments back into the exact bytes with
 * os.fsencode or surrogateescape. Each tool run goes through RunOrFail, so a failing tool fails
 * the calling test.
 */
#include "tests/support/fixtures.h"

#include <random>

#include "tests/support/testsupport.h"

namespace PelkTest {

// The read-only mode is set only after the file has been written; TempDir adds owner permissions
// back before it removes the tree.
void MakeSampleTree(const std::filesystem::path& root) {
    WriteFile(root / "docs/readme.txt", "read me\n");
    WriteFile(root / "docs/子目录/文件.txt", "中文内容\n");
    WriteFile(root / "docs/locked.txt", "locked\n");
    std::filesystem::permissions(root / "docs/locked.txt", std::filesystem::perms(0444));
    WriteFile(root / "top.bin", RandomBytes(5000, 7));
}

void Make7zz(const std::filesystem::path& workingDirectory, const std::string& archive,
             const std::vector<std::string>& sources, const std::vector<std::string>& switches) {
    // Extra switches go before the archive name; sources are resolved inside workingDirectory, so
    // relative paths are stored as given.
    std::vector<std::string> argv = {"7zz", "a", "-bd", "-y"};
    argv.insert(argv.end(), switches.begin(), switches.end());
    argv.push_back(archive);
    argv.insert(argv.end(), sources.begin(), sources.end());
    RunOrFail(argv, workingDirectory);
}

void MakeZipWithNames(const std::filesystem::path& archive, const std::vector<std::string>& names) {
    std::vector<std::string> arguments = {archive.string()};
    arguments.insert(arguments.end(), names.begin(), names.end());
    RunPython(
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    for name in sys.argv[2:]:\n"
        "        z.writestr(zipfile.ZipInfo(name), b'data')\n",
        arguments);
}

// The link entry is marked Unix-made, with a symbolic-link mode in the top 16 bits of its external
// attributes, and its content is the target. Entries are stored uncompressed, so the first match
// of the payload text is the payload itself. XOR 0x20 turns its leading 'D' (0x44) into 'd'
// (0x64), which leaves the recorded CRC wrong.
void MakeZipOfEveryOutcome(const std::filesystem::path& archive) {
    RunPython(
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    z.writestr('kept.txt', b'new')\n"
        "    z.writestr('written.txt', b'data')\n"
        "    link = zipfile.ZipInfo('link'); link.create_system = 3; link.external_attr = 0o120777 << 16\n"
        "    z.writestr(link, b'written.txt')\n"
        "    z.writestr('damaged.txt', b'DAMAGED-PAYLOAD')\n"
        "    for name in ('after.txt', '../escape.txt', 'never.txt'):\n"
        "        z.writestr(name, b'data')\n"
        "data = bytearray(open(sys.argv[1], 'rb').read())\n"
        "data[data.find(b'DAMAGED-PAYLOAD')] ^= 0x20\n"
        "open(sys.argv[1], 'wb').write(bytes(data))\n",
        {archive.string()});
}

// bytes.replace swaps every run of N's, so the local header and the central directory both get the
// real name, and the equal length keeps every offset valid. For a 3-byte name, 'NNN' is written in
// both places and replaced in both.
void MakeZipWithByteName(const std::filesystem::path& archive, const std::string& nameBytes) {
    // zipfile sets the UTF-8 flag for every name that is not ASCII: write an ASCII stand-in of the
    // same length and put the bytes in its place.
    RunPython(
        "import os, sys, zipfile\n"
        "name = os.fsencode(sys.argv[2])\n"
        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    z.writestr(zipfile.ZipInfo('N' * len(name)), b'data')\n"
        "data = open(sys.argv[1], 'rb').read().replace(b'N' * len(name), name)\n"
        "open(sys.argv[1], 'wb').write(data)\n",
        {archive.string(), nameBytes});
}

// Each local record is stored with method 0 and the given flags. offset is taken before the record
// is appended, so the central entry points at its start. The end record gives the count twice, the
// central directory's size, and its offset, which is len(body) because the central directory
// follows the body directly.
void MakeZipWithRawNames(const std::filesystem::path& archive, const std::vector<std::string>& names,
                         bool utf8Flag) {
    // zipfile would set the UTF-8 flag for every name that is not ASCII: the records are written here.
    std::vector<std::string> arguments = {archive.string(), utf8Flag ? "0x800" : "0"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    RunPython(
        "import os, struct, sys, zlib\n"
        "flags = int(sys.argv[2], 0); data = b'data'; crc = zlib.crc32(data)\n"
        "body = bytearray(); central = bytearray()\n"
        "for name in map(os.fsencode, sys.argv[3:]):\n"
        "    offset = len(body)\n"
        "    body += struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, flags, 0, 0, 0x21, crc, 4, 4, len(name), "
        "0)\n"
        "    body += name + data\n"
        "    central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 20, flags, 0, 0, 0x21, crc, 4, 4,\n"
        "                           len(name), 0, 0, 0, 0, 0, offset) + name\n"
        "count = len(sys.argv) - 3\n"
        "end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, count, count, len(central), len(body), 0)\n"
        "open(sys.argv[1], 'wb').write(bytes(body + central) + end)\n",
        arguments);
}

// With surrogateescape, names that arrived as undecodable bytes are written back as those same
// bytes.
void MakeTarWithRawNames(const std::filesystem::path& archive, const std::vector<std::string>& names) {
    std::vector<std::string> arguments = {archive.string()};
    arguments.insert(arguments.end(), names.begin(), names.end());
    RunPython(
        "import io, sys, tarfile\n"
        "with tarfile.open(sys.argv[1], 'w', format=tarfile.GNU_FORMAT, encoding='utf-8',\n"
        "                  errors='surrogateescape') as t:\n"
        "    for name in sys.argv[2:]:\n"
        "        info = tarfile.TarInfo(name); info.size = 4; t.addfile(info, io.BytesIO(b'data'))\n",
        arguments);
}

// Only regular entries get a payload; the links and the FIFO are written with size 0. The hard
// link names an earlier entry, and the symbolic link points at an absolute path.
void MakeTarWithLinks(const std::filesystem::path& archive) {
    RunPython(
        "import io, sys, tarfile\n"
        "def add(t, name, kind=tarfile.REGTYPE, link=''):\n"
        "    info = tarfile.TarInfo(name); info.type = kind; info.linkname = link\n"
        "    data = b'data' if kind == tarfile.REGTYPE else b''\n"
        "    info.size = len(data); t.addfile(info, io.BytesIO(data))\n"
        "with tarfile.open(sys.argv[1], 'w') as t:\n"
        "    add(t, 'plain.txt')\n"
        "    add(t, 'sym', tarfile.SYMTYPE, '/etc/passwd')\n"
        "    add(t, 'hard', tarfile.LNKTYPE, 'plain.txt')\n"
        "    add(t, 'fifo', tarfile.FIFOTYPE)\n"
        "    add(t, 'after.txt')\n",
        {archive.string()});
}

// Each generator output is cut to its low 8 bits. mt19937 is fully specified, so a given seed
// yields the same bytes on every platform and run.
std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& byte : bytes)
        byte = static_cast<char>(generator());
    return bytes;
}

}  // namespace PelkTest
