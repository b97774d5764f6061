// The scratch tool joined to a module context: the scratch members of the class, the
// scratch command rows, the scenes' "Yx_Scratch" window and the scratch steps of the scene
// tick and mouse.
#include "modules/scratch/scratch_tool.h"

#include "modules/skin/skin_store.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"

namespace yx::scratchtool {

namespace {
// A missing argument reads as 0, or as empty text in `argText`, so members accept short argument
// lists.
Long argLong(std::span<kit::Variant> args, std::size_t i) { return i < args.size() ? args[i].longOr(0) : 0; }
std::string argText(std::span<kit::Variant> args, std::size_t i) { return i < args.size() ? args[i].textOr("") : ""; }
}  // namespace

// Initialisation follows the member order `lib_`, `services_`, `window_`, `turntables_`.
// `services_` dereferences `lib_`, so `lib` must not be null. The window receives a reference to
// `turntables_` before that member is constructed.
ScratchTool::ScratchTool(ModuleContext& ctx, SceneModule& scenes, ValueElements& values, NameDisplayBinder& names,
                         std::unique_ptr<ScratchLibraries> lib)
    : ctx_(ctx),
      scenes_(scenes),
      lib_(std::move(lib)),
      services_{ctx, scenes, *lib_, values, names},
      window_(std::make_shared<yx_Scratch>(services_, turntables_)),
      turntables_(services_, *window_) {}

ScratchTool::~ScratchTool() {
    // The scenes may still hold the window: it must not reach the services going now.
    window_->detach();
}

// Members are registered first, then command rows.
void ScratchTool::install() {
    registerMembers();
    registerCommands();
}

// The scenes receive shared ownership of the one window, which is why the destructor detaches it.
std::shared_ptr<scenes::SpecialWindow> ScratchTool::specialWindow(const std::string& subtyp) {
    if (kit::equalText(subtyp, "Yx_Scratch")) return window_;
    return nullptr;
}

void ScratchTool::StopLiveScratch() { window_->StopLiveScratch(); }
void ScratchTool::StopRecScratch() { window_->StopRecScratch(); }
void ScratchTool::scratchWindowEnd() { window_->Ende(); }
// The window takes the scroller's speed only when it can be read. The thread and flow are
// repainted from the temporary file either way.
void ScratchTool::scratchMouseSpeedFollows() {
    if (auto m = turntables_.ScratchMausSpeed()) window_->SetMouseSpeedScratch(*m);
    window_->PaintTempFadenFlow();
}

// Every registered function ignores its module context and holds references to this tool's
// turntables and window.
void ScratchTool::registerMembers() {
    module::CommandRegistry& r = ctx_.registry;
    Turntables& t = turntables_;
    yx_Scratch& w = *window_;
    using Args = std::span<kit::Variant>;
    // An empty value, copied into each member lambda as its return value.
    auto none = kit::Variant();
    auto member = [&](std::string_view name, std::function<kit::Variant(Args)> f) {
        r.registerMember(name, [f = std::move(f)](ModuleContext&, Args a) { return f(a); });
    };
    auto speed = [&t](Args a) {
        t.SetzeTurntableTempoL(argLong(a, 0));
        return kit::Variant();
    };
    member("SetSpeed", speed);
    // The getters answer 0 when the value cannot be read.
    member("GetFaderValueL", [&t](Args) { return kit::Variant(t.FaderWertL().value_or(0)); });
    member("GetFaderValueR", [&t](Args) { return kit::Variant(t.FaderWertR().value_or(0)); });
    member("GetVolume", [&t](Args) { return kit::Variant(t.SampleVolumen().value_or(0)); });
    member("SetFader", [&t, none](Args a) { t.SetzeFaderScroller(argLong(a, 0)); return none; });
    member("SetVolume", [&t, none](Args a) { t.SetzeSampleVolumenScroller(argLong(a, 0)); return none; });
    // `SetScratchMouseSpeed` may clamp `m` in place. The clamped value is written back into the
    // first argument, so the caller sees it.
    member("SetScratchMouseSpeed", [&t, none](Args a) {
        Long m = argLong(a, 0);
        t.SetScratchMouseSpeed(m);
        if (!a.empty()) a[0] = kit::Variant(m);
        return none;
    });
    member("GetMouseScratchSpeed", [&t](Args) { return kit::Variant(t.ScratchMausSpeed().value_or(0)); });
    member("SetSample", [&t, none](Args a) {
        // Only the file name part of the given path is shown.
        t.ZeigeScratchSampleName(skin::SkinStore::DateiNameAusPfad(argText(a, 0)));
        return none;
    });
    member("SetPegel", [&t, none](Args a) { t.ZeigeScratchPegel(argLong(a, 0)); return none; });
    member("PlayLeft", [&t, none](Args a) {
        t.TonarmLinksAn();
        // With no argument, or an empty one, the platter starts at tempo 1000; otherwise it uses
        // the given value.
        t.StarteTurntableL(a.empty() || a[0].isEmpty() ? 1000 : argLong(a, 0));
        return none;
    });
    member("StopLeft", [&t, none](Args) {
        t.StoppeTurntableL();
        t.TonarmLinksAus();
        // `DreheTurntableL` takes a reference, so the zero angle needs a named variable.
        Long zero = 0;
        t.DreheTurntableL(zero);
        return none;
    });
    member("StartRight", [&t, none](Args) { t.TonarmRechtsAn(); return none; });
    member("StopRight", [&t, none](Args) { t.TonarmRechtsAus(); return none; });
    member("SetLeft", [&t, none](Args a) {
        Long angle = argLong(a, 0);
        t.DreheTurntableL(angle);
        return none;
    });
    member("SetRight", [&t, none](Args a) {
        Long angle = argLong(a, 0);
        t.DreheTurntableR(angle);
        return none;
    });
    member("SetFadenPos", [&w, none](Args a) { w.SetScratchFadenPos(argLong(a, 0)); return none; });
    member("CloseScratchRestart", [&w, none](Args) { w.CloseScratchRestart(); return none; });
    member("SetFlowFile", [&w, none](Args a) { w.SetFloFile(argText(a, 0)); return none; });
    member("SetTempFile", [&w, none](Args a) { w.SetTmpFile(argText(a, 0)); return none; });
    member("SetSaveFile", [&w, none](Args a) { w.SetSaveFile(argText(a, 0)); return none; });
    // Lowers the right arm and turns on the live cursor, but does not start the live voice.
    member("ScratchStart", [&t, none](Args) {
        t.TonarmRechtsAn();
        t.LiveCursorEin();
        return none;
    });
    member("ScratchStop", [&t, none](Args) { t.SetzeMauszeigerNormal(); return none; });
    // Repaints from the flow file, not from the temporary copy.
    member("PaintScratch", [&w, none](Args) { w.BildNeu(w.FloFile); return none; });
    // The arguments are the sample, flow file, temporary file, thread position and tempo. The old
    // session is closed first. The current mouse speed is re-applied so that the window gets it,
    // using 0 when it cannot be read. Any old temporary file is replaced by a copy of the flow
    // file. Finally the sample is loaded and the picture redrawn from the flow file.
    member("InitScratch", [&t, &w, none](Args a) {
        const std::string sample = argText(a, 0), flo = argText(a, 1), tmp = argText(a, 2);
        w.CloseScratchRestart();
        w.SetWavFile(sample);
        Long m = t.ScratchMausSpeed().value_or(0);
        t.SetScratchMouseSpeed(m);
        w.SetFloFile(flo);
        w.SetTmpFile(tmp);
        if (!tmp.empty() && sys::fileExists(tmp)) sys::deleteFile(tmp);
        // The working copy goes through the atomic replace, never following a link at tmp.
        if (auto bytes = sys::readWholeFile(flo); bytes && !tmp.empty())
            (void)sys::writeFileAtomic(tmp, bytes->data(), bytes->size());
        w.SetScratchFadenPos(argLong(a, 3));
        t.SetzeTurntableTempoL(argLong(a, 4));
        w.LadeSample();
        w.BildNeu(w.FloFile);
        return none;
    });
}

void ScratchTool::registerCommands() {
    module::CommandRegistry& r = ctx_.registry;
    Turntables& t = turntables_;
    yx_Scratch& w = *window_;
    ModuleContext& ctx = ctx_;
    // Answers a button's state in lower case. A missing name, an index of 0 or less, or an index
    // past the end answers empty text, which matches neither "active" nor "passive".
    auto state = [&ctx](const char* name) {
        const Long* i = ctx.store.ButtonCollection.item(name);
        if (!i || *i <= 0 || static_cast<std::size_t>(*i) >= ctx.store.Buttons.size()) return std::string();
        return kit::lcase(ctx.store.Buttons[static_cast<std::size_t>(*i)].state);
    };
    auto set = [&ctx](const char* name, const char* st) { ctx.hooks().SetButtonState(ctx, name, st); };
    using Wert = const std::string&;
    // Toggles live scratching. Only "passive" starts it and marks the button active. Any other
    // state, including empty text for a missing button, stops it and marks the button passive.
    r.registerCommand("livescratchkey", [=, &t, &w](ModuleContext&, Wert, Long, Long) {
        if (state("scratch_live") == "passive") {
            t.TonarmRechtsAn();
            t.LiveCursorEin();
            w.StartLiveScratch();
            set("scratch_live", "active");
        } else {
            t.SetzeMauszeigerNormal();
            t.TonarmRechtsAus();
            w.StopLiveScratch();
            set("scratch_live", "passive");
        }
    });
    // Follows the current button state without changing it: only "active" starts live scratching,
    // and anything else stops it.
    r.registerCommand("livescratch", [=, &t, &w](ModuleContext&, Wert, Long, Long) {
        if (state("scratch_live") == "active") {
            t.TonarmRechtsAn();
            t.LiveCursorEin();
            w.StartLiveScratch();
        } else {
            t.SetzeMauszeigerNormal();
            t.TonarmRechtsAus();
            w.StopLiveScratch();
        }
    });
    // Driven by the right tone arm. With the arm active, live scratching starts only if it was
    // "passive". Otherwise the button is forced to passive and scratching stops, but the arm is
    // left as it is.
    r.registerCommand("livescratchtable", [=, &t, &w](ModuleContext&, Wert, Long, Long) {
        if (state("table_arm_r") == "active") {
            if (state("scratch_live") == "passive") {
                set("scratch_live", "active");
                t.LiveCursorEin();
                w.StartLiveScratch();
            }
        } else {
            set("scratch_live", "passive");
            t.SetzeMauszeigerNormal();
            w.StopLiveScratch();
        }
    });
    // Follows the record button's state without changing it, as "livescratch" does for live
    // scratching.
    r.registerCommand("recscratch", [=, &t, &w](ModuleContext&, Wert, Long, Long) {
        if (state("scratch_rec") == "active") {
            t.TonarmRechtsAn();
            t.LiveCursorEin();
            w.StartRecScratch();
        } else {
            t.SetzeMauszeigerNormal();
            t.TonarmRechtsAus();
            w.StopRecScratch();
        }
    });
    // Toggles recording the same way "livescratchkey" toggles live scratching.
    r.registerCommand("recscratchkey", [=, &t, &w](ModuleContext&, Wert, Long, Long) {
        if (state("scratch_rec") == "passive") {
            t.TonarmRechtsAn();
            t.LiveCursorEin();
            w.StartRecScratch();
            set("scratch_rec", "active");
        } else {
            t.SetzeMauszeigerNormal();
            t.TonarmRechtsAus();
            w.StopRecScratch();
            set("scratch_rec", "passive");
        }
    });
    // After rendering, the play button is reset to passive; "savescratch" does the same for the
    // save button.
    r.registerCommand("playscratch", [=, &w](ModuleContext&, Wert, Long, Long) {
        w.Play();
        set("scratch_play", "passive");
    });
    r.registerCommand("savescratch", [=, &w](ModuleContext&, Wert, Long, Long) {
        w.save();
        set("scratch_save", "passive");
    });
    r.registerCommand("setturntable_r",
                      [&t](ModuleContext&, Wert wert, Long, Long) { t.setPlatter("TURNTABLECENTER_R", wert); });
    r.registerCommand("setturntable_l",
                      [&t](ModuleContext&, Wert wert, Long, Long) { t.setPlatter("TURNTABLECENTER_L", wert); });
    // Acts only for the "yx_scratch" value. The pen pointer (99) is chosen when "scratch_stift" is
    // active, otherwise 0, and it is shown only if the mouse is over the window now.
    r.registerCommand("changecursor", [=, &w](ModuleContext&, Wert wert, Long, Long) {
        if (!kit::equalText(wert, "yx_scratch")) return;
        w.MousePointer = state("scratch_stift") == "active" ? 99 : 0;
        w.showOwnPointer(true);
    });
}

}  // namespace yx::scratchtool
