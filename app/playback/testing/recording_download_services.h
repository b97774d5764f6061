// Every DownloadServices member bound, for tests and benchmarks that use the form's transfers
// only: log lines and messages are kept, a question is answered No, nothing is played or run.
#pragma once

#include <string>
#include <vector>

#include "app/playback/download_form.h"

namespace yx::playback {

struct RecordingDownloadServices {
    std::vector<std::string> logged, told;
    int64_t now = 0;

    DownloadServices services(ProgressWindow& window) {
        return {window,
                [] { return false; },
                [] {},
                [](const std::string& key) { return key; },
                [](const std::string&, const std::string&) { return false; },
                [](const std::string&) { return false; },
                [this](const std::string& line) { logged.push_back(line); },
                [this](const std::string& text, const std::string&) { told.push_back(text); },
                [this] { return now; }};
    }
};

}  // namespace yx::playback
