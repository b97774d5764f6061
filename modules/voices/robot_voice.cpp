// The robot voice: the voice list, the scrollers turned into the control's values, speaking
// aloud and into the file, the end of an output, the reset with a fresh control, speech
// files and their dialogs.
#include "modules/voices/robot_voice.h"

#include <cmath>
#include <limits>

#include "modules/automation/yaxo_main.h"
#include "modules/voices/elements.h"
#include "modules/voices/vocoder_tool.h"
#include "platform/kit/number_text.h"
#include "platform/kit/numbers.h"
#include "platform/kit/required.h"
#include "platform/kit/text.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"

namespace yx::voices {

namespace {

// Failure reasons carried by the Status values the steps below return.
constexpr std::string_view kNoControl = "no speech control";
constexpr std::string_view kNoWindow = "no special window";
constexpr std::string_view kNoElement = "no such element";
constexpr std::string_view kOverflow = "overflow";
constexpr std::string_view kNotAWholeNumber = "not a whole number";
constexpr std::string_view kShortFile = "speech file too short";

// Lines as Line Input reads them: ended by CR LF, CR or LF; no empty line after the last end.
std::vector<std::string> linesOf(std::string_view s) {
    // For example a CR LF b CR c LF gives a, b and c; a LF LF b gives a, an empty line and b; an
    // empty text gives no lines.
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\r' && s[i] != '\n') continue;
        out.emplace_back(s.substr(start, i - start));
        // CR followed by LF ends one line, not two.
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // Text after the last end still becomes a line.
    if (start < s.size()) out.emplace_back(s.substr(start));
    return out;
}

Status wholeNumber(const std::string& line, Long& out) {
    double d = 0;
    // A number with a fractional part, such as 2.5, fails; 3 or 3.0 passes and is turned into a
    // Long by roundToLong, whose status is returned as is.
    if (!kit::parseNumber(line, d).isOk() || d != std::floor(d)) return Status::failed(kNotAWholeNumber);
    return kit::roundToLong(d, out);
}

// A file name without its extension of three characters ("abc.wav" gives "abc"); names of
// fewer than four characters stay.
// A text of the skin's text table; a missing key is a failed step.
Status skinText(const skin::SkinStore& store, const char* key, kit::Variant& out) {
    const std::string* t = store.Texte.item(key);
    if (!t) return Status::failed("no such text");
    out = kit::Variant(*t);
    return Status::ok();
}

// False and any value that cannot convert to a boolean count as not confirmed; any other boolean
// counts as confirmed.
bool confirmed(const kit::Variant& v) {
    kit::Boolean b = kit::kFalse;
    return v.toBoolean(b).isOk() && b != kit::kFalse;
}

}  // namespace

RobotVoice::RobotVoice(scenes::SceneModule& scenes, RobotVoiceParts parts, ScrollerPercent percent)
    : scenes_(scenes),
      ctx_(scenes.context()),
      parts_(std::move(parts)),
      percent_(std::move(percent)),
      generation_(std::make_shared<int>(0)) {
    // Both part hooks and the scroller hook are required here, so later calls through them need no
    // check.
    kit::requireAll("RobotVoiceParts", {{"speechForm", parts_.speechForm}, {"dialogControl", parts_.dialogControl}});
    kit::requireHook(percent_, "RobotVoice", "scrollerPercent");
}

// end stops any speech and drops the controls before the members go.
RobotVoice::~RobotVoice() { end(); }

// ---- helpers ----

ControlCalls* RobotVoice::voice() {
    // The control is created on first use and kept; a failed creation leaves voice_ null and is
    // tried again on the next call.
    if (!voice_) {
        std::weak_ptr<int> alive = generation_;
        // The stop callback holds only a weak reference to the current generation; once
        // generation_ is replaced by a reset or end, stop events from the old control find it
        // expired and are ignored.
        voice_ = parts_.speechForm([this, alive] {
            if (alive.lock()) AudioStop();
        });
    }
    return voice_.get();
}

TextFieldWindow* RobotVoice::textField() { return specialWindowAs<TextFieldWindow>(scenes_, "ROBOT_TEXTFELD"); }
ListWindow* RobotVoice::voiceList() { return specialWindowAs<ListWindow>(scenes_, "ROBOT_VOICELIST"); }

skin::SkinElement* RobotVoice::element(const std::string& name) { return elementOf(ctx_.store, name); }

void RobotVoice::passive(const char* name) { ctx_.hooks().SetButtonState(ctx_, name, "passive"); }

Status RobotVoice::callVoice(int id, kit::Variant arg, kit::Variant* result) {
    ControlCalls* v = voice();
    if (!v) return Status::failed(kNoControl);
    // An empty argument means a call with no arguments, so an empty value cannot be passed as the
    // one argument.
    if (arg.isEmpty()) return v->call(id, {}, result);
    return v->call(id, std::span<kit::Variant>(&arg, 1), result);
}

Status RobotVoice::voiceNumber(int id, Long& out) {
    kit::Variant r;
    if (Status st = callVoice(id, {}, &r); !st.isOk()) return st;
    return r.toLong(out);
}

void RobotVoice::showDisplay(const std::string& name, const std::string& text) {
    // The text is set only when the display has a picture, but the element is repainted in any
    // case.
    if (skin::SkinBitmap* picture = displayPicture(ctx_.store, name)) picture->text = text;
    ctx_.hooks().PaintElement(ctx_, name);
}

// ---- voices ----

Status RobotVoice::FuelleStimmListe(const std::string& listName) {
    ListWindow* list = specialWindowAs<ListWindow>(scenes_, listName);
    Long n = 0;
    // The voice count is read before the list window is checked, so a missing control is reported
    // first; names are then read by the numbers 1 to n and appended to the list, which is not
    // cleared, and a count of zero or less adds nothing.
    if (Status st = voiceNumber(18, n); !st.isOk()) return st;
    if (!list) return Status::failed(kNoWindow);
    for (Long i = 1; i <= n; ++i) {
        kit::Variant name;
        if (Status st = callVoice(19, kit::Variant(i), &name); !st.isOk()) return st;
        std::string text;
        if (Status st = name.toText(text); !st.isOk()) return st;
        list->AddEntry(text);
    }
    return Status::ok();
}

Status RobotVoice::WaehleStimme() {
    ListWindow* list = voiceList();
    if (!list) return Status::failed(kNoWindow);
    const Long k = list->listIndex();
    // The list index is 0-based and the voice number 1-based: index 2 selects voice 3, and any
    // negative index (no selection) sends 0.
    return callVoice(16, kit::Variant(k < 0 ? Long{0} : k + 1));
}

Status RobotVoice::ZeigeStimmName() {
    ListWindow* list = voiceList();
    if (!list) return Status::failed(kNoWindow);
    showDisplay("ROBOT_VOICENAME", list->entry(list->listIndex()));
    return Status::ok();
}

Status RobotVoice::LeseStimmBereiche() {
    static constexpr int ids[8] = {8, 9, 12, 11, 73, 74, 14, 15};
    // The ids fill ranges in this order; the first failure stops, leaving later entries as they
    // were.
    for (int k = 0; k < 8; ++k)
        if (Status st = voiceNumber(ids[k], ranges[k]); !st.isOk()) return st;
    return Status::ok();
}

Status RobotVoice::scrollerValue(const std::string& name, Long lo, Long hi, Long& out) {
    const skin::SkinElement* s = element(name);
    if (!s) return Status::failed(kNoElement);
    Long p = 0;
    if (Status st = percent_(name, p); !st.isOk()) return st;
    // The head's value p counts in thousandths of the range: lo 80, hi 390 and p 500 give range
    // 310, product 155000 and 80 + floor(155) = 235.
    const int64_t range = static_cast<int64_t>(hi) - lo;
    const int64_t product = range * p;
    // The range, the product and the final value must each fit in Long, or the step fails with
    // overflow and out stays unchanged.
    if (range < std::numeric_limits<Long>::min() || range > std::numeric_limits<Long>::max() ||
        product < std::numeric_limits<Long>::min() || product > std::numeric_limits<Long>::max())
        return Status::failed(kOverflow);
    // floor rounds toward minus infinity, so a product of -1500 adds -2, not -1.
    const int64_t v = lo + static_cast<int64_t>(std::floor(static_cast<double>(product) / 1000.0));
    if (v < std::numeric_limits<Long>::min() || v > std::numeric_limits<Long>::max()) return Status::failed(kOverflow);
    out = static_cast<Long>(v);
    return Status::ok();
}

Status RobotVoice::SetzeStimmParameter() {
    // Ranges: [0] id 8, [1] id 9, [2] id 12, [3] id 11, [4] id 73, [5] id 74, [6] id 14, [7] id 15.
    if (Status st = scrollerValue("ROBOT_VOLUME_SCROLLER", ranges[4], ranges[5], StimmLautstaerke1); !st.isOk()) return st;
    if (Status st = scrollerValue("ROBOT_VOLUME_SCROLLER", ranges[6], ranges[7], StimmLautstaerke2); !st.isOk()) return st;
    ControlCalls* v = voice();
    if (!v) return Status::failed(kNoControl);
    if (Status st = v->put(72, kit::Variant(StimmLautstaerke1)); !st.isOk()) return st;
    if (Status st = v->put(13, kit::Variant(StimmLautstaerke2)); !st.isOk()) return st;
    if (Status st = scrollerValue("ROBOT_SPEED_SCROLLER", ranges[2], ranges[3], StimmTempo); !st.isOk()) return st;
    if (Status st = v->put(10, kit::Variant(StimmTempo)); !st.isOk()) return st;
    // The tune takes ranges[1] as its low end and ranges[0] as its high end.
    if (Status st = scrollerValue("ROBOT_TUNE_SCROLLER", ranges[1], ranges[0], StimmTonhoehe); !st.isOk()) return st;
    return v->put(7, kit::Variant(StimmTonhoehe));
}

// ---- speaking ----

Status RobotVoice::SprichText(std::string& spoken) {
    // spoken is cleared first, so it is empty after any failure and when the field has no text.
    spoken.clear();
    TextFieldWindow* t = textField();
    if (!t) return Status::failed(kNoWindow);
    const std::string all = t->text();
    if (all.empty()) return Status::ok();
    const std::string selected = t->selectedText();
    // A selection is spoken alone; with none, the whole text is.
    const std::string s = selected.empty() ? all : selected;
    if (Status st = callVoice(6, kit::Variant(s)); !st.isOk()) return st;
    spoken = s;
    return Status::ok();
}

Status RobotVoice::SprichLaut() {
    if (Status st = WaehleStimme(); !st.isOk()) return st;
    if (Status st = LeseStimmBereiche(); !st.isOk()) return st;
    if (Status st = SetzeStimmParameter(); !st.isOk()) return st;
    ControlCalls* v = voice();
    if (!v) return Status::failed(kNoControl);
    // Sprich puts the wave file's path under id 68; speaking aloud puts an empty text there before
    // the text is sent.
    if (Status st = v->put(68, kit::Variant("")); !st.isOk()) return st;
    std::string s;
    if (Status st = SprichText(s); !st.isOk()) return st;
    // Nothing was spoken, so the finishing steps run here at once.
    if (s.empty()) SpracheFertig();
    return Status::ok();
}

Status RobotVoice::Sprich() {
    const std::string f = ctx_.store.AppPfad + "\\voice.wav";
    // Any earlier voice.wav is removed before the new output is set up.
    if (sys::fileExists(f)) sys::deleteFile(f);
    if (Status st = LeseStimmBereiche(); !st.isOk()) return st;
    if (Status st = SetzeStimmParameter(); !st.isOk()) return st;
    ControlCalls* v = voice();
    if (!v) return Status::failed(kNoControl);
    if (Status st = v->put(68, kit::Variant(f)); !st.isOk()) return st;
    if (Status st = v->put(39, kit::Variant::boolean(true)); !st.isOk()) return st;
    // Each tag is built from the values SetzeStimmParameter just stored, such as \spd=235 for a
    // StimmTempo of 235, and sent as its own call before the text.
    for (const std::string& tag : {"\\spd=" + kit::cstr(StimmTempo), "\\pit=" + kit::cstr(StimmTonhoehe),
                                   "\\vol=" + kit::cstr(StimmLautstaerke1)})
        if (Status st = callVoice(38, kit::Variant(tag)); !st.isOk()) return st;
    TextFieldWindow* t = textField();
    if (!t) return Status::failed(kNoWindow);
    // Unlike speaking aloud, the whole text is used even when part of it is selected, and the
    // voice is not chosen again from the list first.
    const std::string text = t->text();
    if (text.empty()) {
        SpracheFertig();
        return Status::ok();
    }
    return callVoice(6, kit::Variant(text));
}

// The speech control lives only while the robot voice is shown.
Status RobotVoice::StoppeSprache() { return voice_ ? voice_->call(36, {}, nullptr) : Status::failed(kNoControl); }

void RobotVoice::SpracheFertig() {
    scenes_.SprachausgabeLaeuft = false;
    RobotKnoepfeAus();
    ctx_.hooks().setMousePointer(ctx_, 0);
}

void RobotVoice::RobotKnoepfeAus() {
    for (const char* b : {"ROBOT_PLAY", "ROBOT_WAVE", "ROBOT_FX", "ROBOT_LOAD", "ROBOT_SAVE"}) passive(b);
}

void RobotVoice::AudioStop() {
    // Each step may fail; the next runs all the same. The speaking flag clears after the
    // delay, through the tick, so the user-interface thread never waits.
    passive("ROBOT_PLAY");
    passive("ROBOT_WAVE");
    passive("ROBOT_FX");
    // The pointer is reset only when neither an effects scene nor a speech file was requested.
    if (!scenes_.FxSzeneAngefordert && !scenes_.SprachdateiAngefordert) ctx_.hooks().setMousePointer(ctx_, 0);
    endPending_ = true;
    // tick clears the speaking flag once the tick count reaches endDue_.
    endDue_ = static_cast<Long>(sys::tickCount()) + kSpeechEndDelayMs;
}

void RobotVoice::tick() {
    if (!endPending_) return;
    // Before the due tick nothing changes; after it the flag is cleared once and the pending end
    // dropped.
    if (static_cast<int64_t>(static_cast<Long>(sys::tickCount())) - endDue_ < 0) return;
    endPending_ = false;
    scenes_.SprachausgabeLaeuft = false;
}

void RobotVoice::RobotVoiceZuruecksetzen() {
    // 1. to 3.
    scenes_.SpracheLief = scenes_.FxSzeneAngefordert = scenes_.SprachdateiAngefordert = false;
    scenes_.SprachausgabeLaeuft = false;
    endPending_ = false;
    (void)StoppeSprache();
    RobotKnoepfeAus();
    // The current heads, voice index and text are written to temp.yxv before the control is
    // replaced.
    const std::string temp = ctx_.store.AppPfad + "\\temp.yxv";
    (void)SpeichereSprachDatei(temp);
    // 4. The name shown (a lookup: a skin without the picture shows none).
    const skin::SkinBitmap* shownPicture = displayPicture(ctx_.store, "ROBOT_SAMPLENAME");
    // The shown name is captured here and shown again at the end.
    const std::string shown = shownPicture ? shownPicture->text : std::string();
    // 5. A fresh speech form: the old control's events are dropped from now on.
    generation_ = std::make_shared<int>(0);
    voice_.reset();
    (void)voice();
    // 6. and 7.
    (void)LadeSprachDatei(temp, false);
    ZeigeRobotSampleName(shown);
    ctx_.hooks().setMousePointer(ctx_, 0);
}

void RobotVoice::end() {
    // The speech control lives only while the robot voice is shown.
    if (voice_) (void)voice_->call(36, {}, nullptr);
    // Replacing the generation makes stop events of the dropped control be ignored, and clearing
    // endPending_ keeps a later tick from clearing the speaking flag.
    generation_ = std::make_shared<int>(0);
    voice_.reset();
    dialog_.reset();
    endPending_ = false;
}

// ---- speech files ----

Status RobotVoice::SpeichereSprachDatei(const std::string& pfad) {
    const skin::SkinElement* speed = element("ROBOT_SPEED_SCROLLER");
    const skin::SkinElement* tune = element("ROBOT_TUNE_SCROLLER");
    const skin::SkinElement* volume = element("ROBOT_VOLUME_SCROLLER");
    if (!speed || !tune || !volume) return Status::failed(kNoElement);
    ListWindow* list = voiceList();
    TextFieldWindow* text = textField();
    if (!list || !text) return Status::failed(kNoWindow);
    std::string s;
    // One line each for the speed, tune and volume heads and the list index, then the text, every
    // line ended by CR LF, for example 55, 55, 55, 1 and hello; the head positions are stored, not
    // the control values derived from them.
    for (Long v : {speed->startwert, tune->startwert, volume->startwert, list->listIndex()}) s += kit::cstr(v) + "\r\n";
    s += text->text() + "\r\n";
    if (!sys::writeFileAtomic(pfad, s.data(), s.size())) return Status::failed("speech file not written");
    return Status::ok();
}

Status RobotVoice::LadeSprachDatei(const std::string& pfad, bool lesen) {
    if (lesen) {
        // Paths with wildcards, folders and other non-regular files count as missing; files larger
        // than kMaxSpeechText plus 64 bytes are refused before reading.
        const auto size = isRegularFile(pfad) ? sys::fileSizeOf(pfad) : std::nullopt;
        if (!size || *size > kMaxSpeechText + 64) return Status::failed("speech file missing or too large");
        const auto bytes = sys::readWholeFile(pfad);
        if (!bytes) return Status::failed("speech file unreadable");
        const std::vector<std::string> lines = linesOf(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        const char* scrollers[3] = {"ROBOT_SPEED_SCROLLER", "ROBOT_TUNE_SCROLLER", "ROBOT_VOLUME_SCROLLER"};
        // Each head is parsed and clamped in turn, so a bad line leaves the heads before it
        // already moved.
        for (std::size_t i = 0; i < 3; ++i) {
            Long v = 0;
            if (i >= lines.size()) return Status::failed(kShortFile);
            if (Status st = wholeNumber(lines[i], v); !st.isOk()) return st;
            if (Status st = SetzeScrollerBegrenzt(scrollers[i], v); !st.isOk()) return st;
        }
        if (lines.size() < 4) return Status::failed(kShortFile);
        Long k = 0;
        if (Status st = wholeNumber(lines[3], k); !st.isOk()) return st;
        ListWindow* list = voiceList();
        if (!list) return Status::failed(kNoWindow);
        // SetzeStimmListe sets the index again and moves the voice scroller to match the list's
        // top row.
        list->setListIndex(k);
        if (Status st = SetzeStimmListe("ROBOT_VOICELIST", "ROBOT_VOICE_SCROLLER", k); !st.isOk()) return st;
        if (Status st = ZeigeStimmName(); !st.isOk()) return st;
        // A file without a text line fails after the heads and the voice are already applied.
        if (lines.size() < 5) return Status::failed(kShortFile);
        std::string text = lines[4];
        // The text runs from the fifth line to the end, joined by CR LF; joining stops once it
        // exceeds kMaxSpeechText, and the cut below trims it to exactly that length. The CR LF
        // written after the text adds no empty line.
        for (std::size_t i = 5; i < lines.size() && text.size() <= kMaxSpeechText; ++i) text += "\r\n" + lines[i];
        if (text.size() > kMaxSpeechText) text.resize(kMaxSpeechText);
        TextFieldWindow* t = textField();
        if (!t) return Status::failed(kNoWindow);
        t->setText(text);
        ZeigeRobotSampleName(pfad);
    }
    // These steps run both after a read and when lesen is false.
    TextFieldWindow* t = textField();
    if (!t) return Status::failed(kNoWindow);
    t->takeFocus();
    if (Status st = WaehleStimme(); !st.isOk()) return st;
    if (Status st = LeseStimmBereiche(); !st.isOk()) return st;
    return SetzeStimmParameter();
}

Status RobotVoice::SetzeStimmListe(const std::string& listName, const std::string& scrollerName, Long index) {
    ListWindow* list = specialWindowAs<ListWindow>(scenes_, listName);
    const skin::SkinElement* s = element(scrollerName);
    if (!list) return Status::failed(kNoWindow);
    if (!s) return Status::failed(kNoElement);
    list->setListIndex(index);
    list->setTopIndex(index);
    // steps is the number of top-row positions the list can scroll through; with 3 entries and 1
    // row shown it is 3.
    const Long steps = list->listCount() - list->shownRows() + 1;
    const Long top = list->topIndex();
    double pos = s->pointerheight / 2.0;
    // A list no longer than its window has nothing to scroll: the head stays at the top.
    if (steps > 0) pos += static_cast<double>(s->height - s->pointerheight) / steps * top;
    Long p = 0;
    if (Status st = kit::roundToLong(pos, p); !st.isOk()) return st;
    return SetzeScrollerBegrenzt(scrollerName, p);
}

Status RobotVoice::SetzeScrollerBegrenzt(const std::string& name, Long wert) {
    skin::SkinElement* s = element(name);
    if (!s) return Status::failed(kNoElement);
    // The upper bound is never below pointermin, as std::clamp requires; with limits 5 and 105,
    // 200 becomes 105 and -3 becomes 5, and pointermax below pointermin pins the head at
    // pointermin.
    s->startwert = std::clamp(wert, s->pointermin, std::max(s->pointermin, s->pointermax));
    const Long* i = ctx_.store.ButtonCollection.item(name);
    // The scroller is redrawn only when a form is current and the name is in the table.
    if (scenes_.AktuelleForm && i) scenes_.values().ZeichneScroller(*scenes_.AktuelleForm, *i);
    return Status::ok();
}

void RobotVoice::ZeigeRobotSampleName(const std::string& pfad) { showDisplay("ROBOT_SAMPLENAME", shownFileName(pfad)); }

// ---- dialogs ----

std::string RobotVoice::dialogFolder() {
    const std::string program = sys::programFolder();
    constexpr std::string_view tail = "Yaxo\\Yaxo\\";
    if (program.size() < tail.size() || !kit::equalText(kit::right(program, static_cast<long>(tail.size())), tail))
        return {};
    return program.substr(0, program.size() - tail.size()) + "VOICESAV\\";
}

Status RobotVoice::SprachDateiSpeichernDialog() {
    const std::string d = dialogFolder();
    if (d.empty()) return Status::failed("no install root");
    // The dialog control is created once and kept until end drops it; a failed creation is tried
    // again on the next dialog.
    if (!dialog_) dialog_ = parts_.dialogControl();
    if (!dialog_) return Status::failed("no dialog control");
    // A lookup: a skin without the name picture shows none.
    const skin::SkinBitmap* shownPicture = displayPicture(ctx_.store, "ROBOT_SAMPLENAME");
    const std::string shown = shownPicture ? shownPicture->text : std::string();
    auto callWith = [this](int id, kit::Variant arg, kit::Variant* r = nullptr) {
        return dialog_->call(id, std::span<kit::Variant>(&arg, 1), r);
    };
    kit::Variant savetitle;
    if (Status st = skinText(ctx_.store, "R_SAVE_TITLE", savetitle); !st.isOk()) return st;
    if (Status st = callWith(1, savetitle); !st.isOk()) return st;
    kit::Variant savefilter;
    if (Status st = skinText(ctx_.store, "R_SAVE_FILTER", savefilter); !st.isOk()) return st;
    if (Status st = callWith(6, savefilter); !st.isOk()) return st;
    // The suggested file is the dialog folder plus the name currently shown.
    if (Status st = callWith(7, d + shown); !st.isOk()) return st;
    kit::Variant ok;
    if (Status st = callWith(33, kit::Variant(""), &ok); !st.isOk()) return st;
    // A dialog that is not confirmed ends the step successfully without saving.
    if (!confirmed(ok)) return Status::ok();
    kit::Variant name;
    if (Status st = dialog_->call(8, {}, &name); !st.isOk()) return st;
    std::string f;
    if (Status st = name.toText(f); !st.isOk()) return st;
    // An existing file of that name is removed before the new one is written.
    if (sys::fileExists(f)) sys::deleteFile(f);
    if (Status st = SpeichereSprachDatei(f); !st.isOk()) return st;
    ZeigeRobotSampleName(f);
    return Status::ok();
}

Status RobotVoice::SprachDateiLadenDialog() {
    const std::string d = dialogFolder();
    if (d.empty()) return Status::failed("no install root");
    if (!dialog_) dialog_ = parts_.dialogControl();
    if (!dialog_) return Status::failed("no dialog control");
    auto callWith = [this](int id, kit::Variant arg) { return dialog_->call(id, std::span<kit::Variant>(&arg, 1), nullptr); };
    kit::Variant loadtitle;
    if (Status st = skinText(ctx_.store, "R_LOAD_TITLE", loadtitle); !st.isOk()) return st;
    if (Status st = callWith(1, loadtitle); !st.isOk()) return st;
    kit::Variant loadfilter;
    if (Status st = skinText(ctx_.store, "R_LOAD_FILTER", loadfilter); !st.isOk()) return st;
    if (Status st = callWith(6, loadfilter); !st.isOk()) return st;
    if (Status st = callWith(32, d); !st.isOk()) return st;
    kit::Variant ok;
    // As for saving, the result of call 30 decides whether a file is loaded.
    if (Status st = dialog_->call(30, {}, &ok); !st.isOk()) return st;
    if (!confirmed(ok)) return Status::ok();
    kit::Variant name;
    if (Status st = dialog_->call(8, {}, &name); !st.isOk()) return st;
    std::string f;
    if (Status st = name.toText(f); !st.isOk()) return st;
    return LadeSprachDatei(f, true);
}

// ---- start and commands ----

Status RobotVoice::InitStimme(const std::string& dateiname) {
    // The list is filled first, so the voice index read from the file can select an entry.
    if (Status st = FuelleStimmListe("ROBOT_VOICELIST"); !st.isOk()) return st;
    return LadeSprachDatei(ctx_.store.AppPfad + "\\" + dateiname, true);
}

void RobotVoice::speak() {
    const skin::SkinElement* play = element("ROBOT_PLAY");
    // A missing ROBOT_PLAY, or one whose state is not active, resets the voice instead of
    // speaking.
    if (!play || !kit::equalText(play->state, "active")) {
        RobotVoiceZuruecksetzen();
        return;
    }
    std::string b = "YaxoBefehl", v1 = "robotplay", v2;
    module::raiseEvent(ctx_, b, v1, v2);
    ctx_.hooks().setMousePointer(ctx_, 11);
    (void)StoppeSprache();
    passive("ROBOT_WAVE");
    passive("ROBOT_FX");
    scenes_.SprachausgabeLaeuft = true;
    // Clearing endPending_ keeps an end still pending from an earlier output from clearing the
    // flag of this one.
    endPending_ = false;
    (void)SprichLaut();
}

void RobotVoice::savespeak() {
    // The request flag is set before the check; the reset path clears it again.
    scenes_.SprachdateiAngefordert = true;
    const skin::SkinElement* wave = element("ROBOT_WAVE");
    if (!wave || !kit::equalText(wave->state, "active")) {
        RobotVoiceZuruecksetzen();
        return;
    }
    ctx_.hooks().setMousePointer(ctx_, 11);
    (void)StoppeSprache();
    passive("ROBOT_PLAY");
    passive("ROBOT_FX");
    scenes_.SprachausgabeLaeuft = true;
    endPending_ = false;
    (void)StoppeSprache();
    (void)Sprich();
}

void RobotVoice::openfxscene() {
    // As in savespeak, the flag is set before the check, and the output goes through Sprich with
    // voice.wav as its file.
    scenes_.FxSzeneAngefordert = true;
    const skin::SkinElement* fx = element("ROBOT_FX");
    if (!fx || !kit::equalText(fx->state, "active")) {
        RobotVoiceZuruecksetzen();
        return;
    }
    ctx_.hooks().setMousePointer(ctx_, 11);
    (void)StoppeSprache();
    passive("ROBOT_PLAY");
    passive("ROBOT_WAVE");
    scenes_.SprachausgabeLaeuft = true;
    endPending_ = false;
    (void)StoppeSprache();
    (void)Sprich();
}

}  // namespace yx::voices
