// The value parts installed on a scene module: the element and picture lookups they share,
// and the command rows and class members they carry out.
#include "modules/scenes/value_parts.h"

#include "platform/kit/text.h"

namespace yx::scenes {

// The constructor only keeps the three references, since the context is built after the parts. It
// resets the matrix rows before any skin is read.
ValueParts::ValueParts(ModuleContext& ctx, SceneModule& scenes, SpecialAnswers& special)
    : ctx_(ctx), scenes_(scenes), special_(special) {
    clearMatrixRows();
}

ValueParts::~ValueParts() = default;

// This is called after construction, once the context's registry exists.
void ValueParts::install() { registerRows(); }

// Valid indices run from 1 to size − 1, so index 0, a negative index or one past the end gives
// null.
SkinElement* ValueParts::element(Long index) {
    auto& t = ctx_.store.Buttons;
    return index >= 1 && static_cast<std::size_t>(index) < t.size() ? &t[static_cast<std::size_t>(index)] : nullptr;
}

// The index is written whenever the name is known, even when the element lookup then returns null.
SkinElement* ValueParts::element(const std::string& name, Long* index) {
    const Long* i = ctx_.store.ButtonCollection.item(name);
    if (!i) return nullptr;
    if (index) *index = *i;
    return element(*i);
}

// An empty name returns 0 without a lookup. Unknown or out-of-range indices also return 0, so 0
// always means "no picture".
Long ValueParts::pictureIndex(const std::string& name) {
    if (name.empty()) return 0;
    const Long* i = ctx_.store.BitmapCollection.item(name);
    return i && *i >= 1 && static_cast<std::size_t>(*i) < ctx_.store.Bitmaps.size() ? *i : 0;
}

SkinBitmap* ValueParts::picture(const std::string& name) {
    const Long i = pictureIndex(name);
    return i > 0 ? &ctx_.store.Bitmaps[static_cast<std::size_t>(i)] : nullptr;
}

// An unknown element counts as not active.
bool ValueParts::isActive(const std::string& elementName) {
    const SkinElement* e = element(elementName);
    return e && kit::equalText(e->state, "active");
}

// Runs a command word through the same path as a host command, so registered rows apply.
void ValueParts::command(const char* word, std::string value) {
    std::string w = word;
    module::BefehlAusfuehren(ctx_, w, std::move(value));
}

void ValueParts::registerRows() {
    module::CommandRegistry& r = ctx_.registry;
    // Each row wraps a one-argument handler and ignores the context and the two numeric arguments.
    auto row = [&r](std::string_view word, std::function<void(const std::string&)> f) {
        r.registerCommand(word, [f = std::move(f)](ModuleContext&, const std::string& wert, Long, Long) { f(wert); });
    };
    row("increaseScroller", [this](const std::string& v) { (void)VerstelleScroller(v, -2); });
    row("decreaseScroller", [this](const std::string& v) { (void)VerstelleScroller(v, 2); });
    row("SetScrollerToValue", [this](const std::string& v) {
        // The value is a name and a percent separated by "$%$". Fewer than two fields, or a
        // percent that is not a number, does nothing.
        const std::vector<std::string> f = module::splitFields(v, "$%$");
        Long percent = 0;
        if (f.size() >= 2 && kit::Variant(f[1]).toLong(percent).isOk()) (void)SetzeScrollerWert(f[0], percent);
    });
    row("increaseScrollerhead", [this](const std::string& v) { (void)VerstelleScrollerKopf(v, 30); });
    row("decreaseScrollerhead", [this](const std::string& v) { (void)VerstelleScrollerKopf(v, -30); });
    // Sets loop passive and rec and play active through the hooks, in that order.
    row("wave", [this](const std::string&) {
        module::ModuleHooks& h = ctx_.hooks();
        h.SetButtonState(ctx_, "loop", "passive");
        h.SetButtonState(ctx_, "rec", "active");
        h.SetButtonState(ctx_, "play", "active");
    });
    row("loadpreset", [this](const std::string&) { loadpreset(); });
    row("resetMatrix", [this](const std::string&) { LoescheMatrix(); });
    row("StartTaktleiste", [this](const std::string&) { StartTaktleiste(); });
    row("StopTaktleiste", [this](const std::string&) { StopTaktleiste(); });
    row("SetViewMatrix", [this](const std::string& v) { SetViewMatrix(v); });
    row("SetActiveMatrix", [this](const std::string& v) { SetActiveMatrix(v); });

    using Args = std::span<kit::Variant>;
    r.registerMember("GetMatrixWert", [this](ModuleContext&, Args a) {
        Long pos = 0;
        // With no argument, or one that is not a number, the member returns an empty value without
        // reading the matrix.
        if (a.empty() || a[0].toLong(pos).isFailed()) return kit::Variant();
        return kit::Variant(GetMatrixWert(pos));
    });
    r.registerMember("StarteWave", [this](ModuleContext&, Args) {
        StarteWave();
        return kit::Variant();
    });
    // A missing argument gives an empty path, and a failed conversion is ignored.
    auto text = [](Args a) {
        std::string s;
        if (!a.empty()) (void)a[0].toText(s);
        return s;
    };
    // The save result is dropped, so the caller always gets an empty value.
    r.registerMember("SavePresets", [this, text](ModuleContext&, Args a) {
        (void)SpeicherePresetDatei(text(a));
        return kit::Variant();
    });
    r.registerMember("LoadPresets", [this, text](ModuleContext&, Args a) {
        LadePresetDatei(text(a));
        return kit::Variant();
    });
}

}  // namespace yx::scenes
