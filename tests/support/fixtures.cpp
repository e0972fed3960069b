#include "tests/support/fixtures.h"

#include <random>

#include "tests/support/testsupport.h"

namespace PelkTest {

void MakeSampleTree(const std::filesystem::path& root) {
    WriteFile(root / "docs/readme.txt", "read me\n");
    WriteFile(root / "docs/子目录/文件.txt", "中文内容\n");
    WriteFile(root / "docs/locked.txt", "locked\n");
    std::filesystem::permissions(root / "docs/locked.txt", std::filesystem::perms(0444));
    WriteFile(root / "top.bin", RandomBytes(5000, 7));
}

void Make7zz(const std::filesystem::path& workingDirectory, const std::string& archive,
             const std::vector<std::string>& sources, const std::vector<std::string>& switches) {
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

std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& byte : bytes)
        byte = static_cast<char>(generator());
    return bytes;
}

}  // namespace PelkTest
