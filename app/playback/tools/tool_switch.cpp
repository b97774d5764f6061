/*
 * Shows, places and hides the tool windows and the view controls hosted in ten HostForms, driven
 * by the command words that WerkzeugBefehl matches. Each On/Off method checks a shown flag in st_,
 * so a repeated word does nothing. It then stops the transport where needed, creates or fetches
 * the module or control, places the form in page pixels converted to twips, attaches it to the
 * main window and records the new state. Modules and controls are reached only through call and
 * put, which tolerate an empty reference. Controls come lazily from the neighbours and are cached
 * in controls_ until hideArchive drops the archive's.
 */
#include "app/playback/tools/tool_switch.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/core/animator_dispatch.h"
#include "app/core/command_words.h"
#include "app/core/editor_dispatch.h"
#include "app/core/element_ids.h"
#include "outside/Yx_Explorer/explorer_dispatch.h"
#include "outside/Yx_equalizer/equalizer_ids.h"
#include "platform/com/control.h"
#include "platform/kit/number_text.h"
#include "platform/kit/saturating_cast.h"
#include "platform/kit/text.h"
#include "platform/sys/log.h"

namespace yx::playback {

namespace animator = core::animator;
namespace explorer = ::yx::ctl::explorer;

namespace {

// The form's extender: the container properties Left, Top, Width and Height that the host
// sets on whatever control a form holds. They belong to the container, not to one class's
// table, so they go by name; a control whose class has them takes them (the explorer, the
// web view, the visualiser adapter).
void placeOnForm(com::Object& o, std::string_view property, int32_t value) {
    // The put goes by property name and its status is ignored, so a control without that property
    // is simply left unplaced.
    com::putProperty(o, property, value);
}

// The form's extender sizes a windowed control it hosts: the Width and Height it is given
// become the control window's size (a control without those properties still gets it).
void sizeOnForm(com::Object& o, int32_t width, int32_t height) {
    placeOnForm(o, "Width", width);
    placeOnForm(o, "Height", height);
    // Only a windowed control answers asControl; its window bounds are set too, so the window
    // follows even when the named properties are missing.
    if (com::Control* c = o.asControl()) {
        com::Bounds b = c->bounds();
        b.width = width;
        b.height = height;
        c->setBounds(b);
    }
}

// The sample the scratch tool converts when it has no work file.
constexpr int32_t kScratchStartSample = 16029;

// Red is the low byte and blue the high byte: rgb(255, 239, 208) = 255 + 239 * 256 + 208 * 65536 =
// 13692927.
constexpr int32_t rgb(int r, int g, int b) {
    return r | (g << 8) | (b << 16);
}
constexpr int32_t kExplorerColour = rgb(255, 239, 208);

// toolFormName and the constructor index this table by ToolForm's value, so it must keep the
// enum's order.
constexpr const char* kFormNames[kToolFormCount] = {"Yx_Vocoder", "Yx_Robot",  "yx_Hyp", "Yx_Scratch",
                                                    "Yx_FX",      "Yx_Archiv", "Yx_Ex",  "Yx_Animator",
                                                    "yx_WEditor", "Yx_EQ"};

// The tool windows (the first four forms) have a title bar; its text is the language text
// of the key.
constexpr int kToolWindows = 4;
// Indexed by ToolForm in placeToolWindow, so only the first four forms (Vocoder, Robot, Hyper,
// Scratch) may be placed as tool windows.
constexpr const char* kToolTitles[kToolWindows] = {"M_TOOL_VOCODER", "M_TOOL_ROBOT", "M_TOOL_HYPER",
                                                   "M_TOOL_SCRATCH"};
// Where no bar ruler is laid out, the top bar is the layout's first 80 rows of 960.
constexpr int32_t kTopBarRows = 80, kLayoutRows = 960;

int32_t asLong(const com::Value& v) {
    kit::Long n = 0;
    return v.variant().toLong(n).isOk() ? n : 0;
}

// A language code taken from a text into a path: letters only, else the default.
std::string languageCode(const std::string& text) {
    // "en" is kept. "", "en-GB" or any text with a non-letter gives "de", so nothing but letters
    // reaches the archive's path.
    if (text.empty() || text.size() > 8) return "de";
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return "de";
    return text;
}

}  // namespace

const char* toolFormName(ToolForm f) {
    return kFormNames[static_cast<size_t>(f)];
}

ToolSwitch::ToolSwitch(ToolNeighbours& n) : n_(n) {
    // The first four forms get a title bar, the views none.
    for (int i = 0; i < kToolFormCount; ++i)
        forms_[i] = com::makeRef<HostForm>(kFormNames[i], i < kToolWindows ? HostForm::Frame::TitleBar
                                                                           : HostForm::Frame::None);
    archive_.setForm(forms_[static_cast<size_t>(ToolForm::Archiv)]);
    // The handlers capture this; the destructor clears them before the switch goes away.
    form(ToolForm::Hyper).setEventHandler([this](auto& b, auto& v1, auto& v2) { hyperEvent(b, v1, v2); });
    form(ToolForm::Scratch).setEventHandler([this](auto& b, auto& v1, auto& v2) { scratchEvent(b, v1, v2); });
    form(ToolForm::Robot).setEventHandler([this](auto& b, auto& v1, auto& v2) { robotEvent(b, v1, v2); });
    form(ToolForm::Vocoder).setEventHandler([this](auto& b, auto& v1, auto& v2) { vocoderEvent(b, v1, v2); });
}

ToolSwitch::~ToolSwitch() {
    // A module may keep its form past us: its events then reach nothing.
    for (auto& f : forms_) {
        // The handler is cleared before unload, so an event the module raises while its form
        // unloads reaches none of the *Event methods.
        f->setEventHandler(nullptr);
        f->unload();
    }
}

// ---- calls ----

kit::Status ToolSwitch::put(const com::Ref<com::Object>& obj, com::DispId id, com::Value value) {
    // A null target fails with kNotAnObject. The local copy holds the object for the whole invoke.
    if (!obj) return kit::Status::failed(com::kNotAnObject);
    com::Value a[1] = {std::move(value)};
    com::Ref<com::Object> keep = obj;
    return keep->invoke(id, com::PropertyPut, a, nullptr);
}

kit::Status ToolSwitch::call(const com::Ref<com::Object>& obj, com::DispId id,
                             std::initializer_list<com::Value> args, com::Value* result) {
    if (!obj) return kit::Status::failed(com::kNotAnObject);
    std::vector<com::Value> a(args);
    com::Ref<com::Object> keep = obj;  // the callee's events may replace the caller's handle
    // Method | PropertyGet lets the same call reach either a method or a readable property by its
    // DispId.
    return keep->invoke(id, com::Method | com::PropertyGet, a, result);
}

kit::Status ToolSwitch::ModulBefehl(Tool t, std::string_view befehl) {
    // With no module created, this returns the failed status of call() and sends nothing.
    return call(module(t), module_member::ModulBefehl, {std::string(befehl)});
}

kit::Status ToolSwitch::ModulBefehl(Tool t, std::string_view befehl, std::string_view value) {
    return call(module(t), module_member::ModulBefehl, {std::string(befehl), std::string(value)});
}

com::Ref<com::Object>& ToolSwitch::control(ToolForm f) {
    // The cache is filled on first use. If the neighbours have no control, the slot stays empty
    // and the next call asks again. A reference is returned so callers share the cached slot.
    com::Ref<com::Object>& c = controls_[static_cast<size_t>(f)];
    if (!c) c = n_.control(f);
    return c;
}

void ToolSwitch::markCreated(Tool t) {
    created_[static_cast<size_t>(t)] = true;
    n_.toolCreated(t);
}

void ToolSwitch::setShown(Tool t, bool& flag, bool on) {
    flag = on;
    n_.toolShown(t, on);
}

void ToolSwitch::attach(ToolForm f) {
    form(f).attach(n_.mainWindow());
}
void ToolSwitch::detach(ToolForm f) {
    form(f).detach();
}

// A laid-out bar ruler (height > 0) marks the top bar's bottom; otherwise the layout fraction is
// used.
int32_t ToolSwitch::topBarBottom() {
    const PixelRect ruler = n_.elementRect(core::elementNumber(core::Element::BarRuler));
    return ruler.height > 0 ? ruler.top : n_.layoutSize().y * kTopBarRows / kLayoutRows;
}

// Tool windows open below the top bar, so its page and transport buttons and the tool's own
// button stay reachable, centred across the page; a drag on the title bar moves them within
// the page below the bar, and one the user moved opens again where it was left.
void ToolSwitch::placeToolWindow(ToolForm which) {
    HostForm& f = form(which);
    f.setTitle(n_.languageText(kToolTitles[static_cast<size_t>(which)]));
    const gui::Point off = n_.pageOffset(), layout = n_.layoutSize();
    const int32_t top = off.y + topBarBottom();
    f.setDragBounds({off.x, top, off.x + layout.x, off.y + layout.y});
    // With page offset (10, 20), layout width 800 and a form 400 pixels wide, x = 10 + 200 = 210
    // pixels. A form wider than the layout starts at the page's left edge.
    if (!f.movedByUser())
        f.move((off.x + std::max(0, (layout.x - f.outerWidthPixels()) / 2)) * kTwipsPerPixel, top * kTwipsPerPixel);
    // ModulFenster holds the window in page pixels, relative to the page offset, not in twips.
    st_.ModulFenster = {f.Left() / kTwipsPerPixel - off.x, f.Top() / kTwipsPerPixel - off.y, f.outerWidthPixels(),
                        f.outerHeightPixels()};
}

void ToolSwitch::mainToTop() {
    // Raises the main window without moving or resizing it.
    if (gui::HWND m = n_.mainWindow())
        gui::setWindowPos(m, gui::HWND_TOP, 0, 0, 0, 0, gui::SWP_NOMOVE | gui::SWP_NOSIZE);
}

void ToolSwitch::elementsOff(std::initializer_list<int32_t> elements) {
    for (int32_t e : elements) n_.setElementState(e, 0);
}

void ToolSwitch::setScratchObject(com::Ref<com::Object> o) {
    moduleRef(Tool::Scratch) = std::move(o);
    markCreated(Tool::Scratch);
}

// ---- the dispatcher ----

void ToolSwitch::WerkzeugBefehl(std::string_view text) {
    const auto is = [text](std::string_view word) { return kit::equalText(text, word); };
    // Rilo4Switch stops the vocoder's playback and then still goes through the table below.
    // Rilo4Off ends the dispatch and acts only in the Rilo4 edition.
    if (is(core::tool_word::Rilo4Switch) && st_.vocoderShown)
        call(module(Tool::Vocoder), module_member::StopVocoderPlay);
    if (is(core::tool_word::Rilo4Off)) {
        if (edition(core::EditionKind::Rilo4)) rilo4Off();
        return;
    }
    struct Word {
        std::string_view text;
        void (ToolSwitch::*run)();
    };
    static constexpr Word kWords[] = {
        {core::tool_word::VocoderOn, &ToolSwitch::vocoderOn},
        {core::tool_word::VocoderOff, &ToolSwitch::vocoderOff},
        {core::tool_word::RobotOn, &ToolSwitch::robotOn},
        {core::tool_word::RobotOff, &ToolSwitch::robotOff},
        {core::tool_word::HyperOff, &ToolSwitch::hyperOff},
        {core::tool_word::HyperOn, &ToolSwitch::hyperOn},
        {core::tool_word::ScratchOff, &ToolSwitch::scratchOff},
        {core::tool_word::ScratchOn, &ToolSwitch::scratchOn},
        {core::tool_word::EffectsPlay, &ToolSwitch::fxPlay},
        {core::tool_word::EffectsOff, &ToolSwitch::fxOff},
        {core::tool_word::ArchiveOn, &ToolSwitch::showArchive},
        {core::tool_word::ArchiveOff, &ToolSwitch::hideArchive},
        {core::tool_word::ExplorerOn, &ToolSwitch::exOn},
        {core::tool_word::ExplorerOff, &ToolSwitch::exOff},
        {core::tool_word::ExplorerNoteOff, &ToolSwitch::exNoteOff},
    };
    // There is no break: every table entry whose word matches runs.
    for (const Word& word : kWords)
        if (is(word.text)) (this->*word.run)();
    // AnimatorInit only loads the visualiser. AnimatorOn loads it if needed, shows it, sets the
    // key 'X' after a first load and marks it shown and loaded.
    if (is(core::tool_word::AnimatorInit) || is(core::tool_word::AnimatorOn)) {
        const bool loadedBefore = st_.visualiserLoaded;
        if (!loadedBefore) animatorLoad();
        if (is(core::tool_word::AnimatorOn)) {
            animatorOn();
            if (!loadedBefore) call(control(ToolForm::Animator), animator::SetKey, {int32_t{'X'}});
            call(control(ToolForm::Animator), animator::SetSongInfo, {n_.AnimatorDatei()});
            st_.visualiserShown = true;
            st_.visualiserLoaded = true;
        }
    }
    if (is(core::tool_word::AnimatorOff)) animatorOff();
    if (is(core::tool_word::EditorOn)) editorOn();
    if (is(core::tool_word::EditorOff)) editorOff();
    if (is(core::tool_word::EqualiserOn)) eqOn();
    if (is(core::tool_word::EqualiserOff)) eqOff();
}

// ---- vocoder and robot voice ----

void ToolSwitch::hideRobot() {
    // The form is hidden before the module hears "InVisible", and its button is drawn passive.
    form(ToolForm::Robot).setVisible(false);
    ModulBefehl(Tool::Robot, "InVisible");
    detach(ToolForm::Robot);
    setShown(Tool::Robot, st_.robotShown, false);
    n_.setElementState(core::elementNumber(core::Element::RobotButton), 0);
    n_.drawPassive(core::elementNumber(core::Element::RobotButton));
}

void ToolSwitch::hideVocoder() {
    form(ToolForm::Vocoder).setVisible(false);
    ModulBefehl(Tool::Vocoder, "InVisible");
    detach(ToolForm::Vocoder);
    setShown(Tool::Vocoder, st_.vocoderShown, false);
    n_.setElementState(core::elementNumber(core::Element::VocoderButton), 0);
    n_.drawPassive(core::elementNumber(core::Element::VocoderButton));
}

void ToolSwitch::rilo4Off() {
    if (st_.robotShown) {
        // Only the robot's path clears the keys. The vocoder's playback is stopped before its form
        // hides.
        n_.ClearTasten();
        hideRobot();
    }
    if (st_.vocoderShown) {
        call(module(Tool::Vocoder), module_member::StopVocoderPlay);
        form(ToolForm::Vocoder).setVisible(false);
        detach(ToolForm::Vocoder);
        setShown(Tool::Vocoder, st_.vocoderShown, false);
        n_.setElementState(core::elementNumber(core::Element::VocoderButton), 0);
        n_.drawPassive(core::elementNumber(core::Element::VocoderButton));
        ModulBefehl(Tool::Vocoder, "InVisible");
    }
    // Closing also hides the wave editor. The cleared width forgets the tool window, which hyperOn
    // restores around this call.
    WerkzeugBefehl(core::tool_word::EditorOff);
    st_.ModulFenster.width = 0;
}

void ToolSwitch::vocoderOn() {
    // The transport stops before the module is created or shown.
    if (st_.vocoderShown) return;
    HostForm& f = form(ToolForm::Vocoder);
    n_.AllStop(core::stop_word::Normal);
    if (gui::HWND m = n_.mainWindow()) gui::refresh(m);
    AktiviereBild();
    placeToolWindow(ToolForm::Vocoder);  // once the module has given the form its size
    f.setVisible(true);
    attach(ToolForm::Vocoder);
    // The robot and the vocoder are never shown together; robotOn hides the vocoder in the same
    // way.
    if (st_.robotShown) hideRobot();
    const std::string P = n_.programFolder();
    const com::Ref<com::Object>& voco = module(Tool::Vocoder);
    // The sample names are set on the first show only. The two waves are reloaded for display on
    // every show.
    if (!st_.vocoderNamesSet) {
        call(voco, module_member::SetVocoderSampleName,
             {std::string("vocoder_samplename1"), P + "carrier.wav"});
        call(voco, module_member::SetVocoderSampleName,
             {std::string("vocoder_samplename2"), P + "modulator.wav"});
        st_.vocoderNamesSet = true;
    }
    call(voco, module_member::LoadShowWave, {std::string("yx_waveshow1"), P + "carrier.wav"});
    call(voco, module_member::LoadShowWave, {std::string("yx_waveshow2"), P + "modulator.wav"});
    setShown(Tool::Vocoder, st_.vocoderShown, true);
}

void ToolSwitch::vocoderOff() {
    if (!st_.vocoderShown) return;
    // The busy pointer brackets the whole shut-down and is reset only at its end.
    n_.pointerBusy(true);
    n_.AllStop(core::stop_word::Normal);
    form(ToolForm::Vocoder).setVisible(false);
    ModulBefehl(Tool::Vocoder, "InVisible");
    detach(ToolForm::Vocoder);
    setShown(Tool::Vocoder, st_.vocoderShown, false);
    n_.SzeneAktivieren("Hauptbild", 0);
    mainToTop();
    // Both tool buttons and the Rilo4 matrix button go off, whichever of the two tools closes.
    elementsOff({core::elementNumber(core::Element::VocoderButton),
                 core::elementNumber(core::Element::RobotButton),
                 core::elementNumber(core::Element::MatrixButtonRilo4)});
    n_.drawPassive(core::elementNumber(core::Element::VocoderButton));
    st_.ModulFenster.width = 0;
    elementsOff({core::elementNumber(core::Element::MatrixButton),
                 core::elementNumber(core::Element::MatrixButtonRilo4),
                 core::elementNumber(core::Element::PadsButton),
                 core::elementNumber(core::Element::EffectButton)});
    n_.pointerBusy(false);
}

void ToolSwitch::robotOn() {
    if (st_.robotShown) return;
    HostForm& f = form(ToolForm::Robot);
    n_.AllStop(core::stop_word::Normal);
    n_.ADSoff();
    if (gui::HWND m = n_.mainWindow()) gui::refresh(m);
    AktiviereRobot();
    placeToolWindow(ToolForm::Robot);
    // AktiviereRobot sends "Visible" only on first creation, so it is sent here each time,
    // followed by the mix name in lower case.
    ModulBefehl(Tool::Robot, "Visible");
    ModulBefehl(Tool::Robot, "MixName", kit::lcase(n_.mixFileName()));
    f.setVisible(true);
    attach(ToolForm::Robot);
    // The robot voice is initialised once per run of the switch.
    if (!st_.robotVoiceReady) {
        call(module(Tool::Robot), module_member::InitRobotVoice);
        st_.robotVoiceReady = true;
    }
    if (st_.vocoderShown) hideVocoder();
    setShown(Tool::Robot, st_.robotShown, true);
}

void ToolSwitch::robotOff() {
    if (!st_.robotShown) return;
    n_.pointerBusy(true);
    n_.AllStop(core::stop_word::Normal);
    form(ToolForm::Robot).setVisible(false);
    ModulBefehl(Tool::Robot, "InVisible");
    detach(ToolForm::Robot);
    n_.ClearTasten();
    setShown(Tool::Robot, st_.robotShown, false);
    n_.SzeneAktivieren("Hauptbild", 0);
    mainToTop();
    elementsOff({core::elementNumber(core::Element::VocoderButton),
                 core::elementNumber(core::Element::RobotButton),
                 core::elementNumber(core::Element::MatrixButtonRilo4)});
    n_.drawPassive(core::elementNumber(core::Element::RobotButton));
    elementsOff({core::elementNumber(core::Element::MatrixButton),
                 core::elementNumber(core::Element::MatrixButtonRilo4),
                 core::elementNumber(core::Element::PadsButton),
                 core::elementNumber(core::Element::EffectButton)});
    st_.ModulFenster.width = 0;
    n_.pointerBusy(false);
}

// ---- Hyper ----

void ToolSwitch::hyperOff() {
    if (!st_.hyperShown) return;
    n_.pointerBusy(true);
    n_.AllStop(core::stop_word::Normal);
    form(ToolForm::Hyper).setVisible(false);
    ModulBefehl(Tool::Hyper, "InVisible", "");
    mainToTop();
    // Presets are saved to start.hyp on every close. hyperOn loads them back only when the module
    // was newly created.
    call(module(Tool::Hyper), module_member::SavePresets, {n_.programFolder() + "start.hyp"});
    detach(ToolForm::Hyper);
    setShown(Tool::Hyper, st_.hyperShown, false);
    st_.HyperAufnahme = false;
    elementsOff({core::elementNumber(core::Element::MatrixButton),
                 core::elementNumber(core::Element::MatrixButtonRilo4)});
    n_.SzeneAktivieren("Hauptbild", 0);
    // In the Rilo4 edition the tool buttons and the Rilo4 matrix button are also switched off.
    if (edition(core::EditionKind::Rilo4)) {
        elementsOff({core::elementNumber(core::Element::VocoderButton),
                     core::elementNumber(core::Element::RobotButton),
                     core::elementNumber(core::Element::MatrixButtonRilo4)});
        n_.drawPassive(core::elementNumber(core::Element::MatrixButtonRilo4));
    }
    elementsOff({core::elementNumber(core::Element::MatrixButton),
                 core::elementNumber(core::Element::PadsButton),
                 core::elementNumber(core::Element::EffectButton)});
    st_.ModulFenster.width = 0;
    st_.HyperPlayerLaeuft = false;
    n_.pointerBusy(false);
}

void ToolSwitch::hyperOn() {
    if (st_.hyperShown) return;
    HostForm& f = form(ToolForm::Hyper);
    n_.AllStop(core::stop_word::Normal);
    // Read before AktiviereHyper, which marks the tool created.
    const bool existed = created(Tool::Hyper);
    AktiviereHyper();
    // The form keeps the size the module gave it: at the layout's size it would lie over the
    // whole page, the top bar with the Hyper's own button included.
    placeToolWindow(ToolForm::Hyper);
    f.setVisible(true);
    com::Value h;
    // A live module window is re-parented into the Hyper's form. A failed call, a zero handle or a
    // dead window leaves it where it is.
    if (call(module(Tool::Hyper), module_member::GetHwnd, {}, &h).isOk() && asLong(h) != 0 &&
        gui::isWindow(asLong(h)))
        gui::setParent(asLong(h), f.hWnd());
    attach(ToolForm::Hyper);
    if (!existed) call(module(Tool::Hyper), module_member::LoadPresets, {n_.programFolder() + "start.hyp"});
    const PixelRect window = st_.ModulFenster;
    WerkzeugBefehl(core::tool_word::Rilo4Off);  // which forgets the window of the tool it closes
    // Restores the Hyper's window after rilo4Off cleared its width.
    st_.ModulFenster = window;
    setShown(Tool::Hyper, st_.hyperShown, true);
}

// ---- scratch ----

void ToolSwitch::scratchOff() {
    if (!st_.scratchShown) return;
    n_.pointerBusy(true);
    form(ToolForm::Scratch).setVisible(false);
    mainToTop();
    detach(ToolForm::Scratch);
    setShown(Tool::Scratch, st_.scratchShown, false);
    n_.setElementState(core::elementNumber(core::Element::ScratchButton), 0);
    n_.drawPassive(core::elementNumber(core::Element::ScratchButton));
    st_.HyperPlayerLaeuft = false;
    // The page bits swap back: the scratch page off, the main page on. The main volume and
    // keyboard focus then return to the main window.
    n_.SMinus(core::pageBitNumber(core::PageBit::Scratch));
    n_.SPlus(core::pageBitNumber(core::PageBit::Main));
    n_.restoreMainVolume();
    if (gui::HWND m = n_.mainWindow()) gui::setFocus(m);
    n_.pointerBusy(false);
}

void ToolSwitch::scratchOn() {
    if (st_.scratchShown) return;
    n_.pointerBusy(true);
    // The page's mode buttons go off before the scratch page is set up.
    elementsOff({core::elementNumber(core::Element::MatrixButton),
                 core::elementNumber(core::Element::MatrixButtonRilo4),
                 core::elementNumber(core::Element::PadsButton),
                 core::elementNumber(core::Element::EffectButton)});
    if (!n_.pageShown(core::pageBitNumber(core::PageBit::Main))) n_.SzeneAktivieren("Hauptbild", 2);
    const std::string work = n_.workFile();
    // Without a work file, the start sample is converted into one: the engine stops, KonvertMode
    // goes to 4, the sample loads, and KonvertMode returns to 0 with a second stop.
    if (work.empty() || !n_.fileExists(work)) {
        n_.RWaveStop();
        n_.REffekt(core::engine_effect::KonvertMode, 4);
        n_.LadeEffekt(kScratchStartSample);
        st_.ScratchSample = kScratchStartSample;
        n_.REffekt(core::engine_effect::KonvertMode, 0);
        n_.RWaveStop();
    }
    n_.AktiviereScratch();
    placeToolWindow(ToolForm::Scratch);  // the server has given the form its size
    if (gui::HWND m = n_.mainWindow()) gui::refresh(m);
    form(ToolForm::Scratch).setVisible(true);
    attach(ToolForm::Scratch);
    // The page bits are set the other way round from scratchOff.
    n_.SPlus(core::pageBitNumber(core::PageBit::Scratch));
    n_.SMinus(core::pageBitNumber(core::PageBit::Main));
    n_.pointerBusy(false);
    setShown(Tool::Scratch, st_.scratchShown, true);
}

// ---- effect studio ----

void ToolSwitch::fxPlay() {
    com::Ref<com::Object>& yxf = control(ToolForm::Fx);
    // The pattern is reloaded on every play. A running player is stopped first, so a missing work
    // file still leaves the player stopped.
    call(yxf, studio_member::LoadPattern, {n_.systemFolder() + "pattern.dat"});
    if (st_.EffektPlayerLaeuft) {
        call(yxf, studio_member::PlaybackStop);
        st_.EffektPlayerLaeuft = false;
    }
    const std::string work = n_.workFile();
    if (work.empty() || !n_.fileExists(work)) return;
    // The file is reopened only when the work file's name differs from the one last opened.
    if (!kit::equalText(work, st_.GeoeffneteDatei)) {
        call(yxf, studio_member::OpenFile, {work});
        st_.GeoeffneteDatei = work;
    }
    // Looping follows the EffectLoop element: state 1 loops, any other state plays once.
    call(yxf, studio_member::PlaybackLoop,
         {com::Value::boolean(n_.elementState(core::elementNumber(core::Element::EffectLoop)) == 1)});
    // The effect studio is initialised once, before the first start.
    if (!st_.effectStudioReady) {
        n_.EffektStudioInit();
        st_.effectStudioReady = true;
    }
    call(yxf, studio_member::PlaybackStart);
    st_.EffektPlayerLaeuft = true;
    n_.sleepMs(40);
}

void ToolSwitch::fxOff() {
    if (!st_.EffektPlayerLaeuft) return;
    call(control(ToolForm::Fx), studio_member::PlaybackStop);
    st_.EffektPlayerLaeuft = false;
}

// ---- web sound archive and e-card page ----

void ToolSwitch::setBrowserSize() {
    const PixelRect r = n_.elementRect(core::elementNumber(core::Element::ArchiveExplorerArea));
    com::Ref<com::Object>& yxi = control(ToolForm::Archiv);
    if (yxi) {
        // The browser is made 200 pixels larger than the archive area in each direction.
        placeOnForm(*yxi, "Width", r.width + 200);
        placeOnForm(*yxi, "Height", r.height + 200);
    }
}

void ToolSwitch::showArchive() {
    if (st_.archiveShown) return;
    if (!n_.pageShown(core::pageBitNumber(core::PageBit::Main))) n_.SzeneAktivieren("Hauptbild", 2);
    if (n_.pageShown(core::pageBitNumber(core::PageBit::Mixer))) n_.SzeneAktivieren("Mixerbild", 2);
    HostForm& f = form(ToolForm::Archiv);
    archive_.setBrowser(control(ToolForm::Archiv));
    const PixelRect r = n_.elementRect(core::elementNumber(core::Element::ArchiveExplorerArea));
    archive_.SetHeigth(r.height);
    archive_.SetWidth(r.width);
    const gui::Point off = n_.pageOffset();
    f.move((r.left + off.x) * kTwipsPerPixel, (r.top + off.y) * kTwipsPerPixel);
    const std::string P = n_.programFolder();
    // In e-card mode the page is, for language "en" and size code "75", P + "ec\en\card_75.html".
    // Otherwise offline.htm shows first.
    if (st_.ECardModus) {
        const std::string L = languageCode(n_.languageText("P_ECARD"));
        archive_.SetURL(P + "ec\\" + L + "\\card_" + n_.sizeCode() + ".html");
        setBrowserSize();
    } else {
        archive_.SetURL(P + "offline.htm");
    }
    const gui::HWND m = n_.mainWindow();
    if (m) gui::refresh(m);
    n_.sleepMs(200);
    // The form is shown and raised, and only then is a configured archive address loaded over the
    // offline page.
    archive_.SetVisible(true);
    attach(ToolForm::Archiv);
    if (gui::HWND w = f.hWnd()) {
        gui::setWindowPos(w, gui::HWND_TOP, 0, 0, 0, 0, gui::SWP_NOMOVE | gui::SWP_NOSIZE);
        gui::refresh(w);
    }
    if (m) gui::refresh(m);
    if (!st_.ECardModus) {
        const std::string address = n_.archiveAddress();
        if (!address.empty()) archive_.SetURL(address);
    }
    n_.sleepMs(500);
    // The browser is sized again after the wait, in e-card mode only.
    if (st_.ECardModus) setBrowserSize();
    st_.archiveShown = true;
}

void ToolSwitch::hideArchive() {
    if (!st_.archiveShown) return;
    if (st_.ECardModus) {
        n_.setElementState(core::elementNumber(core::Element::WebArchiveButton), 0);
        n_.drawPassive(core::elementNumber(core::Element::WebArchiveButton));
    }
    detach(ToolForm::Archiv);
    // The cached control, the archive's browser and the neighbours' instance are all dropped
    // before the form unloads, so the next show fetches a fresh control.
    controls_[static_cast<size_t>(ToolForm::Archiv)].reset();
    archive_.setBrowser({});
    n_.releaseControl(ToolForm::Archiv);
    form(ToolForm::Archiv).unload();
    // E-card mode lasts for one showing only.
    st_.ECardModus = false;
    st_.archiveShown = false;
}

// ---- explorer ----

void ToolSwitch::exOn() {
    // The page changed under the shown explorer: a note it showed has had its turn.
    if (st_.explorerShown) return exNoteOff();
    // On first show, the explorer gets its file filters, its size and its colours, then an empty
    // path, and its form is placed over the archive area.
    if (!st_.explorerReady) {
        com::Ref<com::Object>& yxe = control(ToolForm::Ex);
        com::Value filters;
        // Filters is a collection object; each pattern is added to it separately.
        if (call(yxe, explorer::Filters, {}, &filters).isOk() && filters.isObject())
            for (const char* pattern : {"*.mp3", "*.wav", "*.zul"})
                call(filters.object(), explorer::filters::Add, {std::string(pattern)});
        const PixelRect r = n_.elementRect(core::elementNumber(core::Element::ArchiveExplorerArea));
        if (yxe) {
            placeOnForm(*yxe, "Width", r.width);
            placeOnForm(*yxe, "Height", r.height);
            put(yxe, com::kDispIdBackColor, kExplorerColour);
            put(yxe, explorer::ListBackColor, kExplorerColour);
        }
        call(yxe, explorer::SetPath, {std::string()});
        form(ToolForm::Ex).placeOver(r, n_.pageOffset());
        st_.explorerReady = true;
    } else {
        // Shown again: the folder as it is now (the user may have added files meanwhile).
        com::Ref<com::Object>& yxe = control(ToolForm::Ex);
        com::Value path;
        std::string folder;
        // The explorer's own current path is set again, which rereads the folder.
        if (call(yxe, explorer::Path, {}, &path).isOk() && path.variant().toText(folder).isOk())
            call(yxe, explorer::SetPath, {folder});
    }
    form(ToolForm::Ex).setVisible(true);
    attach(ToolForm::Ex);
    st_.explorerShown = true;
}

void ToolSwitch::exNoteOff() {
    if (st_.explorerShown) call(control(ToolForm::Ex), explorer::HideNote);
}

void ToolSwitch::exOff() {
    if (!st_.explorerShown) return;
    exNoteOff();
    detach(ToolForm::Ex);
    form(ToolForm::Ex).setVisible(false);
    st_.explorerShown = false;
}

// ---- visualiser ----

void ToolSwitch::animatorLoad() {
    com::Ref<com::Object>& yxa = control(ToolForm::Animator);
    const std::string P = n_.programFolder(), S = n_.systemFolder();
    const core::EditionKind ed = n_.edition();
    // Vimsa, Kolbo and Rilo4 use the second animation library with the "vimsa" word; every other
    // edition uses the first with "rilo3".
    const bool newer =
        ed == core::EditionKind::Vimsa || ed == core::EditionKind::Kolbo || ed == core::EditionKind::Rilo4;
    if (newer)
        call(yxa, animator::LoadAnimatorDll, {S + "animation2.dll", std::string("vimsa")});
    else
        call(yxa, animator::LoadAnimatorDll, {S + "animation.dll", std::string("rilo3")});
    static constexpr std::pair<const char*, char> kColourTables[] = {
        {"red_room", 'X'},    {"frozen_land", 'C'}, {"green_sea", 'V'},  {"high_noon", 'B'},
        {"dark_forest", 'N'}, {"terra_nova", 'M'},  {"1coral_reef", '-'}};
    // Each colour table is loaded under its key character.
    for (const auto& [name, key] : kColourTables)
        call(yxa, animator::LoadColourTableFile, {P + "animator\\" + name, int32_t{key}});
    if (newer) {
        // Picture slots start at 112 for Vimsa (112..119) and at 113 for Kolbo and Rilo4
        // (113..120). Older editions load five pictures under letter keys instead.
        const int32_t k = ed == core::EditionKind::Vimsa ? 0 : 1;
        for (int32_t i = 1; i <= 8; ++i)
            call(yxa, animator::LoadPictureFile,
                 {n_.GetEinstellung("bild" + std::to_string(i)), 112 + k + i - 1});
    } else {
        static constexpr char kKeys[] = {'U', 'I', 'G', 'H', 'J'};
        for (int32_t i = 1; i <= 5; ++i)
            call(yxa, animator::LoadPictureFile,
                 {n_.GetEinstellung("bild" + std::to_string(i)), int32_t{kKeys[i - 1]}});
    }
    // The visualiser starts on the colour table loaded under 'X'.
    call(yxa, animator::SetKey, {int32_t{'X'}});
}

void ToolSwitch::animatorOn() {
    HostForm& f = form(ToolForm::Animator);
    com::Ref<com::Object>& yxa = control(ToolForm::Animator);
    f.setVisible(true);
    const PixelRect r = n_.elementRect(core::elementNumber(core::Element::VisualiserArea));
    if (yxa) {
        // The control fills the form from its corner, and the form covers the visualiser area.
        placeOnForm(*yxa, "Left", 0);
        placeOnForm(*yxa, "Top", 0);
        placeOnForm(*yxa, "Width", r.width);
        placeOnForm(*yxa, "Height", r.height);
    }
    f.placeOver(r, n_.pageOffset());
    if (gui::HWND w = f.hWnd(); w && n_.mainWindow()) gui::setParent(w, n_.mainWindow());  // no repaint here
    // The animation is stopped before it gets the output stage's buffer and song, then restarts at
    // play time 0.
    call(yxa, animator::StopAnimation);
    const auto [buffer, length] = n_.animatorBuffer();
    call(yxa, animator::SetSoundPointer, {com::Value(kit::Variant::pointer(buffer)), length});
    call(yxa, animator::SetSongInfo, {n_.AnimatorDatei()});
    call(yxa, animator::SetPlayTime, {0});
    call(yxa, animator::StartAnimation);
}

void ToolSwitch::animatorOff() {
    if (!st_.visualiserShown) return;
    // Cleared first, so a repeated AnimatorOff does nothing.
    st_.visualiserShown = false;
    call(control(ToolForm::Animator), animator::StopAnimation);
    detach(ToolForm::Animator);
    form(ToolForm::Animator).setVisible(false);
}

// ---- wave editor ----

void ToolSwitch::editorOn() {
    // The wave editor is never shown in the Vimsa, Kolbo or Special edition.
    if (edition(core::EditionKind::Vimsa) || edition(core::EditionKind::Kolbo) ||
        edition(core::EditionKind::Special))
        return;
    HostForm& f = form(ToolForm::Editor);
    com::Ref<com::Object>& yxw = control(ToolForm::Editor);
    if (!st_.editorShown) {
        // Only in Rilo4 with ONOFF_FX_EDITOR equal to 1 are the editor's colours taken from the
        // key table, once per showing.
        if (edition(core::EditionKind::Rilo4) && kit::val(n_.keyTableValue("r2inf", "ONOFF_FX_EDITOR")) == 1) {
            auto key = [&](const char* name) {
                // Key values outside the Long range are clamped by saturatingCast rather than
                // wrapped.
                return kit::saturatingCast<int32_t>(kit::val(n_.keyTableValue("r2inf", name)));
            };
            call(yxw, core::editor::SetColorBack,
                 {key("FARBE_FX_SetColorBack1"), key("FARBE_FX_SetColorBack2"), key("FARBE_FX_SetColorBack3"),
                  key("FARBE_FX_SetColorBack4"), key("FARBE_FX_SetColorBack5")});
            call(yxw, core::editor::SetColorWelle,
                 {key("FARBE_FX_SetColorWelle1"), key("FARBE_FX_SetColorWelle2"),
                  key("FARBE_FX_SetColorWelle3")});
        }
        f.setVisible(true);
        const PixelRect r = n_.elementRect(core::elementNumber(core::Element::EditorArea));
        f.placeOver(r, n_.pageOffset());
        // An area of zero width gives the control 80 by 60 pixels.
        if (yxw) sizeOnForm(*yxw, r.width == 0 ? 80 : r.width, r.width == 0 ? 60 : r.height);
    }
    const std::string work = n_.workFile();
    // The mix is reloaded only when the effect sample number has changed since the last load.
    if (!work.empty() && n_.fileExists(work) && st_.EditorSample != n_.EffektSampleNr()) {
        call(yxw, core::editor::LoadMix, {work});
        st_.EditorSample = n_.EffektSampleNr();
    }
    f.setVisible(true);
    attach(ToolForm::Editor);
    st_.editorShown = true;
}

void ToolSwitch::editorOff() {
    if (!st_.editorShown) return;
    st_.editorShown = false;
    detach(ToolForm::Editor);
    form(ToolForm::Editor).setVisible(false);
}

// ---- equaliser ----

void ToolSwitch::eqColours() {
    com::Ref<com::Object>& yxq = control(ToolForm::Eq);
    // Vimsa resets the control's colours, Kolbo and Rilo4 get four fixed colours, and other
    // editions are left alone.
    switch (n_.edition()) {
        case core::EditionKind::Vimsa:
            // The colour method without arguments: the control's own look again.
            call(yxq, equalizer::PrepareColors);
            break;
        case core::EditionKind::Kolbo:
            call(yxq, equalizer::SetColors,
                 {rgb(0, 0, 0), rgb(179, 179, 179), rgb(255, 23, 59), rgb(127, 11, 29)});
            break;
        case core::EditionKind::Rilo4:
            call(yxq, equalizer::SetColors,
                 {rgb(78, 22, 13), rgb(198, 219, 70), rgb(250, 182, 109), rgb(78, 22, 13)});
            break;
        default:
            break;
    }
}

void ToolSwitch::eqOn() {
    // The output-stage page takes precedence over the pad page; otherwise the effect page's area
    // is used.
    const bool booster = n_.pageShown(core::pageBitNumber(core::PageBit::OutputStage));
    int32_t area = core::elementNumber(core::Element::EffectEqArea);
    // The pad page has an area of its own for the equaliser in every edition: the effect
    // page's area lies elsewhere on it, where the control would cover the pad page's controls.
    if (booster)
        area = core::elementNumber(core::Element::OutputStageEqArea);
    else if (n_.pageShown(core::pageBitNumber(core::PageBit::Pads)))
        area = core::elementNumber(core::Element::PadEqArea);
    const PixelRect r = n_.elementRect(area);
    com::Ref<com::Object>& yxq = control(ToolForm::Eq);
    // The equaliser is resized and re-placed on every call, even when already shown, so a page
    // change moves it.
    if (yxq) sizeOnForm(*yxq, r.width, r.height);
    form(ToolForm::Eq).placeOver(r, n_.pageOffset());
    eqColours();
    if (!st_.equaliserShown) {
        // The boost settings are applied only when the equaliser first appears on the output-stage
        // page.
        if (booster) n_.BoostEQSetzen();
        form(ToolForm::Eq).setVisible(true);
        // The colours are set again once the form is visible.
        eqColours();
        attach(ToolForm::Eq);
        st_.equaliserShown = true;
    }
}

void ToolSwitch::eqOff() {
    if (!st_.equaliserShown) return;
    // Cleared first, so a repeated EqualiserOff does nothing.
    st_.equaliserShown = false;
    detach(ToolForm::Eq);
    form(ToolForm::Eq).setVisible(false);
}

}  // namespace yx::playback
