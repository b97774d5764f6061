#include "app/main/tool_binding.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/com/classes.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/process.h"

#ifndef YX_ARCHIVE_ADDRESS
#define YX_ARCHIVE_ADDRESS ""
#endif

namespace yx::app {
namespace {

using playback::Tool;
using playback::ToolForm;

// Waits for a started registration run, at most timeoutMs, on the child itself (no sleep).
kit::Status waitForRun(pid_t pid, int32_t timeoutMs) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return kit::Status::ok();  // already ended and reaped
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, timeoutMs);
    ::close(fd);
    if (ready <= 0) return kit::Status::failed("registration tool did not end in time");
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        return kit::Status::failed("registration tool failed");
    return kit::Status::ok();
}

class ProgramToolNeighbours : public playback::ToolNeighbours {
  public:
    ProgramToolNeighbours(ui::StartContext& k, playback::PlaybackServices& playback)
        : k_(k), playback_(playback) {}

    core::EditionArt edition() override { return k_.config.ed.Art; }
    std::string programFolder() override { return k_.config.ProgrammPfad; }
    std::string systemFolder() override {
        std::string s = k_.svc && !k_.svc->SystemOrdner.empty() ? k_.svc->SystemOrdner
                                                                : k_.config.WindowsOrdner + "SYSTEM\\";
        if (s.empty() || s.back() != '\\') s += '\\';
        return s;
    }
    gui::HWND mainWindow() override {
        const gui::HWND w = k_.mainWindow ? k_.mainWindow->handle() : 0;
        return gui::isWindow(w) ? w : 0;
    }
    gui::Point pageOffset() override { return {k_.config.layout.LayoutX, k_.config.layout.LayoutY}; }
    gui::Point layoutSize() override { return {k_.config.layout.LayoutBreite, k_.config.layout.LayoutHoehe}; }
    std::string sizeCode() override { return k_.config.layout.MassstabWort; }

    playback::PixelRect elementRect(int32_t onr) override {
        return pages.elementRect ? pages.elementRect(onr) : playback::PixelRect{};
    }
    int16_t elementState(int32_t onr) override { return static_cast<int16_t>(k_.seiten->elementValue(onr)); }
    void setElementState(int32_t onr, int16_t state) override { k_.seiten->setElementNow(onr, state); }
    void drawPassive(int32_t onr) override { k_.seiten->Plotpassiv(onr); }
    bool pageShown(int32_t bit) override { return k_.seiten->SeiteAktiv(bit); }
    void SPlus(int32_t bit) override {
        if (pages.setPageBit)
            pages.setPageBit(bit, true);
        else
            ToolNeighbours::SPlus(bit);
    }
    void SMinus(int32_t bit) override {
        if (pages.setPageBit)
            pages.setPageBit(bit, false);
        else
            ToolNeighbours::SMinus(bit);
    }
    void SzeneAktivieren(std::string_view name, int32_t mode) override {
        k_.seiten->SzeneAktivieren(std::string(name), mode);
    }
    void ClearTasten() override { k_.seiten->ClearTasten(); }
    void pointerBusy(bool busy) override {
        if (k_.mainWindow) k_.mainWindow->ptr(busy ? ui::Pointer::Hourglass : ui::Pointer::Normal);
    }
    void sleepMs(int32_t ms) override { k_.clockSvc->pauses(ms); }
    std::string languageText(std::string_view key) override {
        return k_.texts ? k_.texts->text(std::string(key)) : std::string();
    }
    bool fileExists(const std::string& path) override { return !path.empty() && sys::fileExists(path); }
    std::string archiveAddress() override { return validArchiveAddress(YX_ARCHIVE_ADDRESS); }

    void AllStop(std::string_view mode) override { playback_.AllStop(mode); }
    void ADSoff() override { k_.engine->ADSoff(); }
    void RWaveStop() override { k_.engine->RWaveStop(); }
    void REffekt(std::string_view word, intptr_t value) override { k_.engine->REffekt(word, value); }

    kit::Status createObject(std::string_view progId, com::Ref<com::Object>& out) override {
        return com::createObject(progId, out);
    }
    int32_t fileVersion(const std::string& library) override {
        const auto v = com::libraryFileVersion(library);
        return v ? com::versionNumber(*v) : 0;
    }
    kit::Status runRegistration(const std::string& library, bool unregister, int32_t timeoutMs) override {
        // The registration tool of the system folder; the stage lays ours out beside the program.
        std::string tool = systemFolder() + "regsvr32.exe";
        if (!sys::resolveProgram(tool)) tool = programFolder() + "regsvr32.exe";
        const sys::SpawnResult r = com::runRegistrationTool(tool, library, unregister, true, false);
        if (!r.started) return kit::Status::failed("registration tool not started");
        return waitForRun(r.pid, timeoutMs);
    }
    kit::Status callUnregisterEntry(const std::string& library) override {
        return com::callRegisterEntry(library, true);
    }

    void toolShown(Tool t, bool shown) override {
        if (shown)
            k_.tools.activate(t);
        else
            k_.tools.deactivate(t);
    }
    void toolCreated(Tool t) override { k_.tools[t].markObjectCreated(); }

    ToolPageAccess pages;

  private:
    ui::StartContext& k_;
    playback::PlaybackServices& playback_;
};

class ProgramToolHost : public ToolHost {
  public:
    ProgramToolHost(ui::StartContext& k, playback::PlaybackServices& playback)
        : k_(k), neighbours_(k, playback), switch_(neighbours_) {}

    playback::ToolSwitch& tools() override { return switch_; }
    void bindPages(ToolPageAccess pages) override { neighbours_.pages = std::move(pages); }
    void WerkzeugBefehl(std::string_view befehl) override {
        switch_.WerkzeugBefehl(befehl);
        k_.playbackState.AnimatorAn = switch_.state().visualiserShown;
    }

  private:
    ui::StartContext& k_;
    ProgramToolNeighbours neighbours_;
    playback::ToolSwitch switch_;
};

}  // namespace

std::string validArchiveAddress(std::string_view address) {
    if (!kit::equalText(kit::left(address, 8), "https://") || address.size() <= 8) return {};
    for (unsigned char c : address)
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '\\' || c == '<' || c == '>') return {};
    return std::string(address);
}

std::unique_ptr<ToolHost> toolHost(ui::StartContext& k, playback::PlaybackServices& playback) {
    return std::make_unique<ProgramToolHost>(k, playback);
}

}  // namespace yx::app
