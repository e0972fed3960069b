// The uninstaller's command line: switches and their values.
//
// A switch begins with "-" or "/" outside double quotes; its name runs to the next blank, the end
// or "=". After "=" comes a value: in double quotes it runs to the closing quote and may hold
// blanks, else to the next blank. Other text, quoted text too, is skipped. Names compare exactly:
// "-silence" and "/silence=yes" name "silence", "-SILENCE" does not.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace Marlo::core {

class CCmdLine {
public:
    explicit CCmdLine(std::wstring_view commandLine);

    bool HasSwitch(const std::wstring& name) const { return switches_.contains(name); }
    // The switch's value; empty when it has none or is absent.
    std::wstring Value(const std::wstring& name) const;
    const std::map<std::wstring, std::wstring>& Switches() const { return switches_; }

private:
    std::map<std::wstring, std::wstring> switches_;
};

}  // namespace Marlo::core
