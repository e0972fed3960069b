// Stands in for the main program: records its arguments and working folder in
// $PELK_RECORDER_FOLDER/record (each argument and then the folder, each ended by a NUL), written
// to a temporary name first so that a reader never sees half a record.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    const char* folder = std::getenv("PELK_RECORDER_FOLDER");
    if (!folder) return 1;
    std::string record;
    for (int i = 1; i < argc; ++i) {
        record += argv[i];
        record.push_back('\0');
    }
    record += std::filesystem::current_path().native();
    record.push_back('\0');
    const std::filesystem::path target = std::filesystem::path(folder) / "record";
    const std::filesystem::path temporary = target.native() + "." + std::to_string(::getpid());
    std::ofstream(temporary, std::ios::binary) << record;
    std::filesystem::rename(temporary, target);
    return 0;
}
