// Element painting: the three ways of copying a picture into a scene window, the element
// text, painting by name in the element's state, parts of pictures, tiling, and the paint
// of a whole scene with its special windows and the commands of elements shown active.
#include <cmath>

#include "modules/scenes/scene_module.h"
#include "platform/kit/number_text.h"
#include "platform/kit/text.h"

namespace yx::scenes {

namespace {

// Compares a state word through kit::equalText; all state tests in this file go through here.
bool isState(const std::string& s, const char* word) { return kit::equalText(s, word); }

// The picture field an element shows in a state; null for any other state.
const std::string* pictureFieldFor(const SkinElement& e, const std::string& state) {
    // Only these four state words have a picture field. Any other state gives null, and the
    // callers then paint nothing.
    if (isState(state, "passive")) return &e.passive;
    if (isState(state, "active")) return &e.active;
    if (isState(state, "passiverollover")) return &e.passiverollover;
    if (isState(state, "activerollover")) return &e.activerollover;
    return nullptr;
}

// The five sub-types that get a window of their own when a scene is painted.
bool isSpecial(const std::string& subtyp) {
    for (const char* s : {"Yx_Equilizer", "Yx_Scratch", "Yx_Samplelist", "Yx_TextFeld", "Yx_WaveShow"})
        if (kit::equalText(subtyp, s)) return true;
    return false;
}
// These three sub-types share one window per sub-type, however many elements name them. The other
// two special sub-types get a new window per element.
bool isSharedSpecial(const std::string& subtyp) {
    return kit::equalText(subtyp, "Yx_Equilizer") || kit::equalText(subtyp, "Yx_Scratch") ||
           kit::equalText(subtyp, "Yx_Samplelist");
}

}  // namespace

// ---- the three ways of copying ----

void SceneModule::blit(Copy how, SceneWindow& window, const SkinBitmap& picture, const SkinElement& element,
                       Long offsetX, Long offsetY) {
    const HWND h = window.hwnd();
    // Without a window nothing is drawn, not even the element text.
    if (!h) return;
    const Long x = element.left + offsetX, y = element.top + offsetY;
    // The picture's handle is used as a source device context. When it is null the copy is
    // skipped, but the text step below still runs.
    const gdi::HDC src = static_cast<gdi::HDC>(picture.handle);
    if (src) {
        // Direct draws straight onto the screen. The other two ways draw into the window's backing
        // copy.
        const gdi::HDC dst = how == Copy::Direct ? gui::screenDC(h) : gui::backingDC(h);
        // The size is always the element's.
        gdi::bitBlt(dst, x, y, element.width, element.height, src, picture.left, picture.top, gdi::SRCCOPY);
        // Only WithUpdate invalidates the element's rectangle and repaints it at once.
        // WithoutUpdate leaves the backing copy changed until something else invalidates that
        // area.
        if (how == Copy::WithUpdate) {
            gui::Rect r{x, y, x + element.width, y + element.height};
            gui::invalidateRect(h, &r);
            gui::updateWindow(h);
        }
    }
    // The text is drawn after the copy so it lies over the picture. It always goes to the backing
    // copy and only invalidates its rectangle.
    if (!picture.text.empty()) ZeichneElementText(window, picture, element);
}

void SceneModule::BlitElement(SceneWindow& w, const SkinBitmap& p, const SkinElement& e, Long ox, Long oy) {
    blit(Copy::WithUpdate, w, p, e, ox, oy);
}
void SceneModule::BlitElementDirekt(SceneWindow& w, const SkinBitmap& p, const SkinElement& e, Long ox, Long oy) {
    blit(Copy::Direct, w, p, e, ox, oy);
}
void SceneModule::BlitElementOhneUpdate(SceneWindow& w, const SkinBitmap& p, const SkinElement& e, Long ox, Long oy) {
    blit(Copy::WithoutUpdate, w, p, e, ox, oy);
}

// ---- element text ----

gdi::HFONT SceneModule::textFont(const std::string& face, double points, bool bold) {
    FontKey key{face, points, bold};
    // Each face, size and weight is created once and kept. The destructor deletes every font in
    // fonts_.
    auto it = fonts_.find(key);
    if (it == fonts_.end())
        it = fonts_.emplace(std::move(key), gdi::createPointFont(points, bold ? gdi::FW_BOLD : gdi::FW_NORMAL, false, face)).first;
    return it->second;
}

double SceneModule::elementTextPoints(const std::string& face, Long points, bool bold) const {
    FontKey key{face, static_cast<double>(points), bold};
    auto it = realisedPoints_.find(key);
    // The realised size is measured on a temporary font, which is deleted straight away. If
    // fontInfo gives nothing, the requested size stands. The result is cached per face, size and
    // weight.
    if (it == realisedPoints_.end()) {
        gdi::HFONT f = gdi::createPointFont(static_cast<double>(points), bold ? gdi::FW_BOLD : gdi::FW_NORMAL, false, face);
        double realised = static_cast<double>(points);
        if (auto info = gdi::fontInfo(f)) realised = info->points;
        gdi::deleteObject(f);
        it = realisedPoints_.emplace(std::move(key), realised).first;
    }
    // Example: realised 8 points at 15 twips per pixel gives trunc(8 × 15 / 15) = 8. At 12 twips
    // per pixel it gives trunc(6.4) = 6.
    return std::trunc(it->second * twipsPerPixel / 15.0);
}

std::string SceneModule::fittedText(gdi::HDC dc, const SkinBitmap& picture, const SkinElement& element) {
    std::string text;
    // picture.text is first looked up as a key in Texte. With no entry, or an empty one, the key
    // itself is shown.
    if (const std::string* t = store().Texte.item(picture.text)) text = *t;
    if (text.empty()) text = picture.text;
    // Every "&" doubled, so DrawText shows it instead of taking it as an access key.
    std::string doubled;
    doubled.reserve(text.size() + 8);
    int count = 0;
    for (char c : text) {
        // Only the first 100 ampersands are doubled; any later ones stay single.
        if (c == '&' && count < 100) {
            doubled += '&';
            ++count;
        }
        doubled += c;
    }
    text = std::move(doubled);
    const Long right = element.left + element.width;
    gdi::Rect r{element.left, element.top, right, element.top + element.height};
    // DT_CALCRECT measures without drawing; r.right becomes the right edge the text would need.
    gdi::drawText(dc, text, r, gdi::DT_CALCRECT | gdi::DT_SINGLELINE);
    // Shortening stops once the text fits or is under five characters long. Example for "Volume"
    // that never fits: the first pass drops one character and appends dots, giving "Volum...".
    // Each later pass drops the dots plus one more character: "Volu...", "Vol...", "Vo...", then
    // "V...", where the loop ends.
    while (r.right > right && text.size() >= 5) {
        const bool dots = text.size() >= 3 && text.compare(text.size() - 3, 3, "...") == 0;
        text = text.substr(0, text.size() - (dots ? 4 : 1)) + "...";
        // The rectangle is reset because the measuring call overwrote it.
        r = {element.left, element.top, right, element.top + element.height};
        gdi::drawText(dc, text, r, gdi::DT_CALCRECT | gdi::DT_SINGLELINE);
    }
    return text;
}

void SceneModule::ZeichneElementText(SceneWindow& window, const SkinBitmap& picture, const SkinElement& element) {
    const HWND h = window.hwnd();
    if (!h) return;
    // inStr returns a position counted from 1, so any value above 0 means "bold" appears somewhere
    // in the style.
    const bool bold = kit::inStr(picture.style, "bold", kit::Compare::Text) > 0;
    const double points = elementTextPoints(picture.font, picture.size, bold);
    gdi::HFONT font = textFont(picture.font, points, bold);
    std::string_view digits = picture.color;
    const module::Mode mode = ctx_.mode();
    // In these two modes the first two characters of the colour are dropped before parsing. In
    // every other mode the whole string is parsed.
    if (mode == module::Mode::Vimsa || mode == module::Mode::Kolbo) digits = digits.size() > 2 ? digits.substr(2) : std::string_view();
    (void)hexColour(digits, window.textColor);
    const gdi::HDC dc = gui::backingDC(h);
    const gdi::HGDIOBJ old = gdi::selectObject(dc, font);
    gdi::setTextColor(dc, window.textColor);
    gdi::setBkMode(dc, gdi::TRANSPARENT);
    // The fitted text is cached by text key, font and width. The element's height plays no part in
    // the key.
    FitKey key{picture.text, font, element.width};
    auto it = fitted_.find(key);
    if (it == fitted_.end()) {
        // When the cache reaches kMaxFittedTexts it is emptied whole rather than trimmed.
        if (fitted_.size() >= kMaxFittedTexts) fitted_.clear();
        it = fitted_.emplace(std::move(key), fittedText(dc, picture, element)).first;
    }
    const std::string& text = it->second;
    gdi::Rect r{element.left, element.top, element.left + element.width, element.top + element.height};
    gdi::drawText(dc, text, r, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
    // Putting the old font back keeps the cached font from staying selected in the backing DC.
    if (old) gdi::selectObject(dc, old);
    // The text's rectangle is only invalidated; it appears at the window's next repaint.
    gui::invalidateRect(h, &r);
}

// ---- showing and painting by name ----

void SceneModule::ZeigeElement(Long index) {
    // Nothing new is drawn here: the element's area of the current form is repainted from what is
    // already there.
    const SkinElement* e = element(index);
    if (!e || !AktuelleForm || !AktuelleForm->loaded()) return;
    gui::Rect r{e->left, e->top, e->left + e->width, e->top + e->height};
    gui::invalidateRect(AktuelleForm->hwnd(), &r);
    gui::updateWindow(AktuelleForm->hwnd());
}

void SceneModule::paintByName(SceneWindow& window, const std::string& elementName, Long offsetX, Long offsetY, Copy how) {
    const Long* i = store().ButtonCollection.item(elementName);
    SkinElement* e = i ? element(*i) : nullptr;
    if (!e) return;
    // An element with no state is given "passive", and that value is stored on the element itself.
    if (e->state.empty()) e->state = "passive";
    const std::string* field = pictureFieldFor(*e, e->state);
    if (!field) return;
    // Only while a preset is loading does an active element first raise the "activatebutton" event
    // to the host.
    if (isState(e->state, "active") && ctx_.PresetWirdGeladen) {
        std::string b = "YaxoBefehl", v1 = "activatebutton", v2 = e->name;
        const Long index = *i;
        module::raiseEvent(ctx_, b, v1, v2);
        e = element(index);  // the host may have changed the tables
        if (!e) return;
        // The field is looked up again because the handler may have changed the element's state.
        field = pictureFieldFor(*e, e->state);
        if (!field) return;
    }
    // The field holds a picture name. A name that BitmapCollection does not know paints nothing.
    const SkinBitmap* p = sourcePicture(*field);
    if (!p) return;
    blit(how, window, *p, *e, offsetX, offsetY);
}

void SceneModule::PaintElement(SceneWindow& w, const std::string& name, Long ox, Long oy) {
    paintByName(w, name, ox, oy, Copy::WithUpdate);
}
void SceneModule::PaintElementDirekt(SceneWindow& w, const std::string& name, Long ox, Long oy) {
    paintByName(w, name, ox, oy, Copy::Direct);
}

void SceneModule::PaintElement(ModuleContext&, const std::string& name) {
    // Holding a copy of the pointer keeps the window alive for the paint, even if AktuelleForm is
    // reset meanwhile.
    if (std::shared_ptr<SceneWindow> w = AktuelleForm) PaintElement(*w, name, 0, 0);
}

void SceneModule::BlitElementAusschnitt(SceneWindow& window, const std::string& elementName, const std::string& state,
                                        Long sourceOffsetX, Long sourceOffsetY, Long width, Long height,
                                        Long targetOffsetX, Long targetOffsetY) {
    const Long* i = store().ButtonCollection.item(elementName);
    const SkinElement* e = i ? element(*i) : nullptr;
    if (!e || !window.loaded()) return;
    // The state is taken from the caller, not from the element. Only the given rectangle of the
    // picture is copied, no text is drawn, and the window always repaints at once.
    const std::string* field = pictureFieldFor(*e, state);
    const SkinBitmap* p = field ? sourcePicture(*field) : nullptr;
    if (!p || !p->handle) return;
    const Long x = e->left + targetOffsetX, y = e->top + targetOffsetY;
    gdi::bitBlt(gui::backingDC(window.hwnd()), x, y, width, height, static_cast<gdi::HDC>(p->handle),
                p->left + sourceOffsetX, p->top + sourceOffsetY, gdi::SRCCOPY);
    gui::Rect r{x, y, x + width, y + height};
    gui::invalidateRect(window.hwnd(), &r);
    gui::updateWindow(window.hwnd());
}

// ---- tiling ----

namespace {
// Repeats a picture along a length of the scene on show, horizontally or vertically: the
// tiles at the picture's size along the length, the element's across it, the last one flush
// with the end of the length; none is shown.
void tile(SceneModule& m, Long pictureIndex, Long elementIndex, Long start, Long length, bool horizontal) {
    const auto& pics = m.store().Bitmaps;
    // Index 0 is refused: both tables are used from index 1.
    if (pictureIndex < 1 || static_cast<std::size_t>(pictureIndex) >= pics.size()) return;
    const SkinBitmap& p = pics[static_cast<std::size_t>(pictureIndex)];
    const auto& elements = m.store().Buttons;
    if (elementIndex < 1 || static_cast<std::size_t>(elementIndex) >= elements.size() || !m.AktuelleForm) return;
    const Long size = horizontal ? p.width : p.height;
    if (size <= 0 || length <= 0) return;
    // The tiles are drawn with a copy of the element, so the element table keeps its own position
    // and size.
    SkinElement copy = elements[static_cast<std::size_t>(elementIndex)];
    (horizontal ? copy.width : copy.height) = size;
    Long& at = horizontal ? copy.left : copy.top;
    std::shared_ptr<SceneWindow> w = m.AktuelleForm;
    // The tile count is length / size rounded up. Example: length 100 and size 30 give 4 tiles.
    // Three are placed at start, start+30 and start+60, and the last at start+70, overlapping the
    // third by 20.
    const Long count = length / size + (length % size != 0 ? 1 : 0);
    for (Long i = 1; i <= count - 1; ++i) {
        at = start + (i - 1) * size;
        m.BlitElementOhneUpdate(*w, p, copy, 0, 0);
    }
    // The last tile is always placed flush with the end, whatever the remainder.
    at = start + length - size;
    m.BlitElementOhneUpdate(*w, p, copy, 0, 0);
}
}  // namespace

void SceneModule::KachelnHorizontal(Long pictureIndex, Long elementIndex, Long start, Long length) {
    tile(*this, pictureIndex, elementIndex, start, length, true);
}

void SceneModule::KachelnVertikal(Long pictureIndex, Long elementIndex, Long start, Long length) {
    tile(*this, pictureIndex, elementIndex, start, length, false);
}

// ---- the whole scene ----

void SceneModule::ZeichneSzenenElemente(SceneWindow& window, Long szene) {
    // The special windows of any earlier paint are closed first; the loop below makes them again.
    closeSpecialWindows();
    auto& szenen = store().Szenen;
    if (szene < 1 || static_cast<std::size_t>(szene) >= szenen.size()) return;
    // Copies: a command or a host handler may change the tables while the scene paints.
    const skin::NameList lists[3] = {szenen[static_cast<std::size_t>(szene)].firstelements,
                                     szenen[static_cast<std::size_t>(szene)].secondelements,
                                     szenen[static_cast<std::size_t>(szene)].lastelements};
    // The lists are painted first, second, last, so later elements cover earlier ones. Each list
    // is used from index 1.
    for (int l = 0; l < 3; ++l) {
        for (std::size_t n = 1; n < lists[l].size(); ++n) {
            const Long* i = store().ButtonCollection.item(lists[l][n]);
            SkinElement* e = i ? element(*i) : nullptr;
            if (!e) continue;
            // Only in the last list is a "scroller" painted by the value part instead of as a
            // picture.
            if (l == 2 && kit::equalText(e->subtyp, "scroller")) {
                values().ZeichneScroller(window, *i);
                continue;
            }
            // Only "active" picks the active picture. Every other state, the rollover states
            // included, paints the passive one.
            SkinBitmap* p = sourcePictureMutable(isState(e->state, "active") ? e->active : e->passive);
            if (!p) continue;
            // A picture not yet loaded is loaded on first use.
            if (p->loaded == 0) store().LoadSource(*p);
            // "slider" and "turn" in any list get their phase set before painting; "volumeslider"
            // only in the last list.
            if (kit::equalText(e->subtyp, "slider") || kit::equalText(e->subtyp, "turn") ||
                (l == 2 && kit::equalText(e->subtyp, "volumeslider")))
                values().SetzeReglerPhase(*i, *p);
            // The element is fetched again because setting the phase may have changed the table.
            if ((e = element(*i)) != nullptr) BlitElement(window, *p, *e, 0, 0);
        }
    }
    // The special windows, one slot each.
    for (std::size_t i = 1; i < store().Buttons.size(); ++i) {
        const std::string subtyp = store().Buttons[i].subtyp;
        if (!isSpecial(subtyp)) continue;
        const std::string name = store().Buttons[i].name;
        std::shared_ptr<SpecialWindow> w;
        // A shared window is looked up by the lower-cased sub-type. Each further element of that
        // sub-type pushes the same window again and calls init and Start on it again.
        if (isSharedSpecial(subtyp)) {
            std::string key = kit::lcase(subtyp);
            auto it = sharedSpecial_.find(key);
            if (it == sharedSpecial_.end()) it = sharedSpecial_.emplace(key, specialWindow(subtyp)).first;
            w = it->second;
        } else {
            w = specialWindow(subtyp);
        }
        SpezialFenster.push_back(w);
        // Slots count from 1; slot 0 is the empty entry that closeSpecialWindows leaves.
        const auto slot = static_cast<Long>(SpezialFenster.size() - 1);
        // A sub-type no part knows leaves a null in its slot, yet the element still records that
        // slot.
        if (w) {
            w->init(window, window.hwnd(), name);
            w->Start();
        }
        // The bound is read again because init or Start may have changed the element table.
        if (i < store().Buttons.size()) store().Buttons[i].specialindex = slot;
    }
    // The commands of elements shown active. A close request at paint would end the tool as
    // soon as it shows: "close" is never run here, and its element is shown passive.
    for (std::size_t i = 1; i < store().Buttons.size(); ++i) {
        const SkinElement& e = store().Buttons[i];
        if (!isState(e.state, "active") || e.functionname.empty()) continue;
        const std::string fn = e.functionname, fv = e.functionvalue;
        // Words and values are split on "%&%" and paired by position. A word without a value gets
        // an empty one.
        std::vector<std::string> words = module::splitFields(fn, "%&%");
        std::vector<std::string> values = fv.empty() ? std::vector<std::string>{} : module::splitFields(fv, "%&%");
        std::string runWords, runValues;
        bool closes = false, first = true;
        for (std::size_t k = 0; k < words.size(); ++k) {
            if (kit::equalText(words[k], "close")) {
                closes = true;
                continue;
            }
            runWords += (first ? "" : "%&%") + words[k];
            runValues += (first ? "" : "%&%") + (k < values.size() ? values[k] : std::string());
            first = false;
        }
        // Without "close" the original strings run unchanged.
        if (!closes) {
            module::SplitBefehle(ctx_, fn, fv, 0, 0);
            continue;
        }
        // Example: "play%&%close" with values "1%&%x" sets the element passive and runs only
        // "play" with "1". If "close" is the only word, nothing runs.
        store().Buttons[i].state = "passive";
        if (!first) module::SplitBefehle(ctx_, runWords, runValues, 0, 0);
    }
}

bool hexColour(std::string_view digits, gdi::ColorRef& out) {
    // Only the low 24 bits are kept. When parsing fails, out is left as it was.
    uint32_t v = 0;
    if (kit::parseHexDigits(digits, v).isFailed()) return false;
    out = v & 0xFFFFFF;
    return true;
}

}  // namespace yx::scenes
