// How the interactive uninstall reports to its window; both calls may come from any thread.
#pragma once

namespace Pelk {

class PelkIProgress {
public:
    virtual void ReportProgress(int percentage) = 0;
    virtual void ReportFinished(int code) = 0;

protected:
    ~PelkIProgress() = default;
};

}  // namespace Pelk
