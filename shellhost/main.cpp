// PelkShellHost: drives a context-menu handler as a file manager does and prints what it answered,
// for scripts, checks and installation.
//
//   PelkShellHost [--library PATH] [--flags N] [--ids FIRST LAST]
//                 [--invoke INDEX | --verb VERB | --verbw VERB] PATH...
//   PelkShellHost --register LIBRARY | --unregister LIBRARY
//
// Without --library the handler registered for the class is used. Output, one UTF-8 line each:
//   NAME: 0xHHHHHHHH          every HRESULT the handler answered, in call order
//   INDEX<TAB>VERB<TAB>TEXT<TAB>HELP   every menu item, after QueryContextMenu's line
// Item fields escape "\" as "\\" and tab, newline and carriage return as "\t", "\n", "\r".
// The exit status is 0 when every answer was a success, 1 otherwise, 2 for a usage error.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell/shellhost.h"
#include "platform/shell/shellregistration.h"
#include "platform/system/dynamiclibrary.h"
#include "platform/text/utf.h"
#include "platform/win32/lasterror.h"

namespace {

// By default the menu gets identifiers 1 through 0x7FFF and CMF_NORMAL flags.
struct Options {
    std::string library;
    UINT flags = CMF_NORMAL;
    UINT firstId = 1;
    UINT lastId = 0x7FFF;
    std::optional<UINT> invokeIndex;
    std::optional<std::string> verb;
    std::optional<std::string> wideVerb;
    std::optional<std::string> registration;  // "--register" or "--unregister"
    std::vector<std::wstring> paths;
};

// Exit status 2 sets usage errors apart from handler failures, which give 1.
int Usage() {
    std::fputs(
        "usage: PelkShellHost [--library PATH] [--flags N] [--ids FIRST LAST]\n"
        "                     [--invoke INDEX | --verb VERB | --verbw VERB] PATH...\n"
        "       PelkShellHost --register LIBRARY | --unregister LIBRARY\n",
        stderr);
    return 2;
}

// strtoul with base 0 reads decimal, 0x hexadecimal and leading-0 octal: "0x10" gives 16, "010"
// gives 8.
std::optional<UINT> Number(const char* text) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 0);
    // Refuses empty text, trailing characters such as "12a", and values past 32 bits.
    if (!*text || *end || value > 0xFFFFFFFFul) return std::nullopt;
    return static_cast<UINT>(value);
}

std::optional<Options> Parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // An option lacking its value matches none of the branches below and ends as an unknown
        // "--" word: usage error.
        const bool hasValue = i + 1 < argc;
        // Both registration options store their library path in options.library.
        if ((argument == "--register" || argument == "--unregister") && hasValue) {
            options.registration = argument;
            options.library = argv[++i];
        } else if (argument == "--library" && hasValue) {
            options.library = argv[++i];
        } else if (argument == "--flags" && hasValue) {
            const auto flags = Number(argv[++i]);
            if (!flags) return std::nullopt;
            options.flags = *flags;
        } else if (argument == "--ids" && i + 2 < argc) {
            const auto first = Number(argv[++i]);
            const auto last = Number(argv[++i]);
            if (!first || !last) return std::nullopt;
            options.firstId = *first;
            options.lastId = *last;
        } else if (argument == "--invoke" && hasValue) {
            // A bad index leaves invokeIndex empty, which is then a usage error.
            options.invokeIndex = Number(argv[++i]);
            if (!options.invokeIndex) return std::nullopt;
        } else if (argument == "--verb" && hasValue) {
            options.verb = argv[++i];
        } else if (argument == "--verbw" && hasValue) {
            options.wideVerb = argv[++i];
        } else if (argument == "--") {
            for (++i; i < argc; ++i)
                options.paths.push_back(Platform::WideFromUtf8(argv[i]));
        } else if (argument.rfind("--", 0) == 0) {
            return std::nullopt;
        } else {
            options.paths.push_back(Platform::WideFromUtf8(argument));
        }
    }
    // Registration takes no paths; hosting needs at least one.
    if (options.registration ? !options.paths.empty() : options.paths.empty()) return std::nullopt;
    return options;
}

// Escapes the UTF-8 bytes; bytes of multibyte characters are never one of the four escaped ASCII
// values, so they pass unchanged. Example: a tab between a and b prints as a\tb.
std::string Escaped(const std::wstring& text) {
    std::string out;
    for (char c : Platform::Utf8FromWide(text)) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Prints the answers recorded since the last call; false when one of them failed.
class Report {
public:
    explicit Report(const Platform::ShellExtensionHost& host) : host_(host) {}
    // printed_ counts the calls already printed, so a second call prints only newer ones; ok_
    // stays false once any answer failed.
    void Answers() {
        const auto& calls = host_.Calls();
        for (; printed_ < calls.size(); ++printed_) {
            std::printf("%s: 0x%08X\n", calls[printed_].name.c_str(),
                        static_cast<unsigned>(calls[printed_].result));
            ok_ = ok_ && SUCCEEDED(calls[printed_].result);
        }
    }
    void Items() {
        for (const auto& item : host_.Items())
            std::printf("%u\t%s\t%s\t%s\n", item.index, Escaped(item.verb).c_str(),
                        Escaped(item.text).c_str(), Escaped(item.help).c_str());
    }
    bool Ok() const { return ok_; }

private:
    const Platform::ShellExtensionHost& host_;
    size_t printed_ = 0;
    bool ok_ = true;
};

// Calls the library's register or unregister export directly and prints that one answer; a missing
// export is reported as ERROR_PROC_NOT_FOUND in HRESULT form.
int Register(const Options& options) {
    Platform::DynamicLibrary library;
    if (!library.Load(options.library)) {
        std::fprintf(stderr, "PelkShellHost: cannot load %s: %s\n", options.library.c_str(),
                     library.LoadError().c_str());
        // A load failure prints no answer line, only the error on stderr.
        return 1;
    }
    const char* name = *options.registration == "--register" ? "DllRegisterServer" : "DllUnregisterServer";
    const auto entry = library.Resolve<DllRegisterServerFunction>(name);
    const HRESULT result = entry ? entry() : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    std::printf("%s: 0x%08X\n", name, static_cast<unsigned>(result));
    return SUCCEEDED(result) ? 0 : 1;
}

int Host(const Options& options) {
    Platform::ShellExtensionHost host;
    Report report(host);
    HRESULT result = host.Load(options.library, Platform::ShellRegistration::kHandlerClsid);
    // Each setup step runs only after the previous one succeeded; the host records every answer,
    // failures included, for Report.
    if (SUCCEEDED(result)) result = host.Initialize(options.paths);
    if (SUCCEEDED(result)) {
        // Its answer is not checked here: it is reported below and the invokes still run.
        host.QueryContextMenu(options.flags, options.firstId, options.lastId);
        // Answers before Items, so the item lines follow QueryContextMenu's line.
        report.Answers();
        report.Items();
        // Several of these may be given; they run in this order.
        if (options.invokeIndex) host.InvokeByIndex(*options.invokeIndex);
        if (options.verb) host.InvokeByVerb(*options.verb);
        if (options.wideVerb) host.InvokeByWideVerb(Platform::WideFromUtf8(*options.wideVerb));
    }
    // Runs even after a failed Load or Initialize; the next Answers prints everything recorded
    // since the first one, or all answers when that never ran.
    host.Unload();
    report.Answers();
    return report.Ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = Parse(argc, argv);
    if (!options) return Usage();
    // A registration request never loads the handler through the host.
    return options->registration ? Register(*options) : Host(*options);
}
