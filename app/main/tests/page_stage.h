// What the program tests over small generated pages share: BMP pictures and coordinate
// files written into a stage copy's program folder, and a run that checks the presented
// frame once the page has settled.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/main/page_binding.h"
#include "app/main/program.h"
#include "app/main/tests/page_views.h"
#include "app/ui/pages/page_context.h"
#include "app/ui/pages/tests/page_fakes.h"
#include "app/ui/start/start_context.h"
#include "platform/gui/draw/image_io.h"
#include "platform/gui/headless.h"

namespace yx::app::testing {

// Removes the stage copy's own picture folders, so a test's sheets are the only ones the
// layout choice can find.
inline void removeStagedPictures(const std::filesystem::path& program) {
    for (const auto& entry : std::filesystem::directory_iterator(program))
        if (entry.is_directory() && entry.path().filename().string().rfind("grafik", 0) == 0)
            std::filesystem::remove_all(entry.path());
}

inline void writePicture(const std::filesystem::path& file, const gdi::SurfacePtr& s) {
    const std::vector<uint8_t> b = gdi::writeBmp24(*s);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// One element's rectangle; its three looks lie at the same place in bands of 48 rows.
struct PageCoord {
    const char* name;
    int x, y, b, h;
};

// The same coordinates for every layout class.
inline void writeCoordinates(const std::filesystem::path& program, std::initializer_list<PageCoord> coords) {
    std::vector<std::string> lines;
    for (const PageCoord& c : coords) {
        lines.push_back(c.name);
        for (int v : {c.x, c.y, c.x, c.y, c.x, c.y + 48, c.x, c.y + 96, c.b, c.h}) lines.push_back(std::to_string(v));
    }
    for (int32_t width : {640, 800, 1024, 1152, 1280})
        std::ofstream(program / ui::pages::coordinateFileName(width), std::ios::binary) << ui::pages::testing::crlf(lines);
}

// Runs the program until the start is done and the fades have ended, then calls check once
// per step (with the frame presented after the fades of the step before ended), then ends.
struct PageRun {
    std::vector<std::function<void(ui::StartContext&, PageBinding&)>> steps;
    std::vector<std::function<void(ui::StartContext&, PageBinding&, const gdi::Surface&)>> checks;
    int checked = 0;
    int settled = 0;

    ProgramHooks hooks() {
        ProgramHooks h;
        h.everyPass.subscribe([this](ui::StartContext& k) {
            auto& pages = static_cast<PageBinding&>(*k.pages);
            if (!k.startup.StartFertig || !fadesEnded(pages)) {
                settled = 0;
                return;
            }
            // Two quiet passes: the last fade's step was painted, and its frame presented.
            if (++settled < 3 || gui::framePending(k.mainWindow->handle())) return;
            settled = 0;
            // What the screen shows: the presented frame headless, the window's surface on a display.
            const gdi::SurfacePtr frame = gui::screenshot(k.mainWindow->handle());
            if (frame && checked < static_cast<int>(checks.size())) checks[static_cast<size_t>(checked)](k, pages, *frame);
            if (checked < static_cast<int>(steps.size())) steps[static_cast<size_t>(checked)](k, pages);
            if (++checked >= static_cast<int>(checks.size())) ui::Schluss(k);
        });
        return h;
    }
};

}  // namespace yx::app::testing
