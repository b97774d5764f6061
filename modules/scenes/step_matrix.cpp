// The Hyper step matrix: the cell grid HyperZellen and its step table HyperMatrix, the grid
// geometry, drawing and erasing with the mouse, the persistence string, the step display
// that follows the host's play time, the matrix commands and GetMatrixWert, which the host
// asks for each step it plays.
#include <algorithm>
#include <cmath>

#include "modules/scenes/value_parts.h"
#include "platform/kit/numbers.h"
#include "platform/kit/saturating_cast.h"
#include "platform/kit/text.h"

namespace yx::scenes {

namespace {

// Cells are indexed [step][row][view], and views 1..4 are the ones saved. 16 * 25 * 4 gives the
// 1600 characters of the persistence string.
constexpr Long kSteps = 16, kRows = 25;
constexpr const char* kGrid = "Hyperfeld";

// The persistence string of a grid holding a value of more than one digit (only a foreign
// caller writes one): each cell's decimal text.
std::string wideMatrixString(const ValueParts::Cells& cells) {
    // The texts are joined with no separator, in the same step, row, view order as MatrixZuString.
    std::string out;
    for (Long s = 0; s < kSteps; ++s)
        for (Long r = 0; r < kRows; ++r)
            for (Long v = 1; v <= 4; ++v) out += kit::cstr(cells[s][r][v]);
    return out;
}

// A grid value as val and the rounding read it; the usual text, up to nine plain digits, is
// read directly (the drag reads the grid on every tick).
Long gridValue(const std::string& text) {
    Long v = 0;
    // Nine digits stay below 999,999,999, so this sum fits 32 bits. Any other text goes through
    // val and rounding instead.
    if (!text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        for (char c : text) v = v * 10 + (c - '0');
        return v;
    }
    (void)kit::roundToLong(kit::val(text), v);
    return v;
}

}  // namespace

// ---- geometry ----

std::optional<ValueParts::Grid> ValueParts::gridOf(const std::string& elementName) const {
    // The element's record read directly (as GetWert would: free values first, a missing key
    // or an element that is not there reads as 0), without a text copy per key: the drag
    // reads the grid on every tick.
    const skin::SkinStore& st = ctx_.store;
    // A key that is missing, or an index outside 1..size-1, leaves the element absent, so all four
    // texts read as empty.
    const Long* index = st.ButtonCollection.item(elementName);
    const SkinElement* e =
        index && *index >= 1 && static_cast<std::size_t>(*index) < st.Buttons.size() ? &st.Buttons[static_cast<std::size_t>(*index)] : nullptr;
    Grid g;
    Long* fields[] = {&g.mL, &g.mT, &g.mW, &g.mH};
    const char* keys[] = {"matrixleft", "matrixtop", "matrixwidth", "matrixheight"};
    static const std::string none;  // a missing key reads as an empty text, which is 0
    const std::string* texts[4] = {&none, &none, &none, &none};
    if (e)
        for (int k = 0; k < 4; ++k)
            for (std::size_t c = 1; c < e->values.columns.size(); ++c)
                if (kit::equalText(e->values.columns[c][1], keys[k])) {
                    texts[k] = &e->values.columns[c][2];
                    break;
                }
    // The values depend on the four texts and the unit alone: the same ones as last time
    // give the same values without reading and scaling them again.
    GridMemo& m = gridMemo_;
    bool same = m.valid && m.unit == st.SkinEinheit;
    for (int k = 0; k < 4 && same; ++k) same = m.text[k] == *texts[k];
    if (same) {
        for (int k = 0; k < 4; ++k) *fields[k] = m.value[k];
    } else {
        // The memo is marked invalid before scaling, so a failed scale leaves it invalid and the
        // call returns nothing.
        m.valid = false;
        for (int k = 0; k < 4; ++k) {
            Long v = gridValue(*texts[k]);
            if (skin::scaleSkinValue(st.SkinEinheit, v).isFailed()) return std::nullopt;
            *fields[k] = v;
        }
        for (int k = 0; k < 4; ++k) {
            m.text[k] = *texts[k];
            m.value[k] = *fields[k];
        }
        m.unit = st.SkinEinheit;
        m.valid = true;
    }
    // Without an element, L and T keep Grid's defaults.
    if (e) {
        g.L = e->left;
        g.T = e->top;
    }
    // Example: a matrix 320 wide and 250 high gives cells 20 wide and 10 high.
    g.cw = g.mW / 16.0;
    g.ch = g.mH / 25.0;
    return g;
}

// The rectangle is relative to the element's own left and top. Example: cw 20, ch 10, mL 50, L 40,
// mT 30, T 20, column 3, row 2 give x 60+10 = 70, y 20+10 = 30, and size 20 x 10.
std::optional<std::array<Long, 4>> ValueParts::cellRect(const Grid& g, Long column, Long row) {
    const auto x = roundedValue(g.cw * column + (static_cast<double>(g.mL) - g.L));
    const auto y = roundedValue(g.ch * row + (static_cast<double>(g.mT) - g.T));
    const auto w = roundedValue(g.cw), h = roundedValue(g.ch);
    if (!x || !y || !w || !h) return std::nullopt;
    return std::array<Long, 4>{*x, *y, *w, *h};
}

// Builds the step table from the cells. In each step and view, field 1 holds the row set to 1,
// fields 2..5 hold its cell rectangle, and fields 6..7 repeat its x and y as the target. If a step
// has several such rows, the lowest one on screen, the last visited, wins.
void ValueParts::LeseMatrixGeometrie(Table& table, const Cells& cells, const std::string& name) {
    for (auto& step : table)
        for (auto& field : step) field.fill(-1);
    const auto g = gridOf(name);
    // Without geometry, every field stays -1, so no step has a row.
    if (!g) return;
    for (Long s = 0; s < kSteps; ++s)
        for (Long r = 0; r < kRows; ++r)
            for (Long v = 1; v <= 4; ++v) {
                if (cells[s][r][v] != 1) continue;
                table[s][1][v] = r;
                if (const auto rect = cellRect(*g, s, r)) {
                    const Long six[6] = {(*rect)[0], (*rect)[1], (*rect)[2], (*rect)[3], (*rect)[0], (*rect)[1]};
                    for (int f = 0; f < 6; ++f) table[s][f + 2][v] = six[f];
                }
            }
}

// -1 in field 1 marks a step with no row in that view; blitCell and the drawing checks skip it.
void ValueParts::clearMatrixRows() {
    for (auto& step : HyperMatrix)
        for (Long v = 1; v <= 4; ++v) step[1][v] = -1;
}

// ---- painting ----

void ValueParts::blitRect(const std::string& elementName, const char* state, const std::array<Long, 4>& r) {
    // The cut-out is drawn at the same place it is read from.
    if (std::shared_ptr<SceneWindow> w = scenes_.AktuelleForm)
        scenes_.BlitElementAusschnitt(*w, elementName, state, r[0], r[1], r[2], r[3], r[0], r[1]);
}

void ValueParts::blitCell(const std::string& elementName, const char* state, Long step, Long view) {
    // Uses the rectangle and target stored for that step and view in the table.
    const auto& t = HyperMatrix[static_cast<std::size_t>(step)];
    if (std::shared_ptr<SceneWindow> w = scenes_.AktuelleForm)
        scenes_.BlitElementAusschnitt(*w, elementName, state, t[2][view], t[3][view], t[4][view], t[5][view], t[6][view],
                                      t[7][view]);
}

void ValueParts::paint(const std::string& elementName) {
    if (std::shared_ptr<SceneWindow> w = scenes_.AktuelleForm) scenes_.PaintElement(*w, elementName, 0, 0);
}

void ValueParts::ZeigeMatrixView(Long view) {
    // The whole grid is repainted first. A view outside 0..4 gets only that repaint.
    paint("hyperfeld");
    if (view < 0 || view > 4) return;
    for (Long s = 0; s < kSteps; ++s)
        if (HyperMatrix[s][1][view] != -1) blitCell(kGrid, "active", s, view);
}

void ValueParts::ZeichneMatrixSchritt(Long n) {
    const Long av = AktuelleAnsicht;
    // Draws the step's cell as active in the current view when the step has a row there.
    if (n < 0 || n > kSteps || av < 0 || av > 4) return;
    if (HyperMatrix[n][1][av] != -1) blitCell(kGrid, "active", n, av);
}

// ---- editing ----

void ValueParts::MatrixKlick(Long index) {
    const SkinElement* e = element(index);
    const auto g = e ? gridOf(e->name) : std::nullopt;
    if (!g || g->cw == 0 || g->ch == 0) {
        Zeichenmodus = 1;
        return;
    }
    const double c = std::floor((scenes_.LetzteMausX - g->mL) / g->cw), r = std::floor((scenes_.LetzteMausY - g->mT) / g->ch);
    const Long av = AktuelleAnsicht;
    if (c < 0 || c > kSteps || r < 0 || r > kRows || av < 0 || av > 4) {
        Zeichenmodus = 1;  // not a cell of the grid: drawing
        return;
    }
    const Long cell = HyperZellen[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)][av];
    if (cell == 0) Zeichenmodus = 1;
    else if (cell == 1) Zeichenmodus = 0;
}

void ValueParts::MatrixZiehen(Long index) {
    const SkinElement* e = element(index);
    if (!e) return;
    const std::string& name = e->name;  // the element table does not change before the report
    const auto g = gridOf(name);
    if (!g) return;
    const double x = scenes_.LetzteMausX, y = scenes_.LetzteMausY;
    // The grid's own left and top edges count as outside.
    if (x <= g->mL || x >= static_cast<double>(g->mL) + g->mW || y <= g->mT || y >= static_cast<double>(g->mT) + g->mH)
        return;
    const auto column = static_cast<Long>(std::floor((x - g->mL) / g->cw));
    const auto row = static_cast<Long>(std::floor((y - g->mT) / g->ch));
    const Long av = AktuelleAnsicht;
    const auto rect = cellRect(*g, column, row);
    struct Cell {
        Long step, row;
    };
    // A fixed two-slot list gives the range-for its begin and end, with no allocation on each
    // tick.
    struct {
        std::array<Cell, 2> items;
        std::size_t n = 0;
        void push_back(Cell c) { items[n++] = c; }  // a tick changes at most two cells
        const Cell* begin() const { return items.data(); }
        const Cell* end() const { return items.data() + n; }
    } changed;
    // Only views 1 .. 4 are drawn in.
    if (rect && av >= 1 && av <= 4 && column >= 0 && column < kSteps && row >= 0 && row < kRows) {
        Long& cell = HyperZellen[column][row][av];
        auto& entry = HyperMatrix[column];
        // A cell that already matches the mode changes nothing, and no rectangle is written.
        if (cell != Zeichenmodus) {
            cell = Zeichenmodus;
            changed.push_back({column, row});
            Long newRow = row;
            const Long recorded = entry[1][av];
            // Erasing clears the cell, repaints it passive, and also clears the row recorded for
            // this step. The step is then left without a row (-1).
            if (Zeichenmodus != 1) {
                blitRect(name, "passive", *rect);
                if (recorded >= 0 && recorded < kRows) {
                    HyperZellen[column][recorded][av] = 0;
                    changed.push_back({column, recorded});
                }
                newRow = -1;
            } else {
                // Drawing keeps one row per step and view. A different recorded row is repainted
                // passive and cleared before the new cell is drawn active.
                if (recorded != row && recorded != -1) {
                    blitCell(name, "passive", column, av);
                    if (recorded >= 0 && recorded < kRows) {
                        HyperZellen[column][recorded][av] = 0;
                        changed.push_back({column, recorded});
                    }
                }
                blitRect(name, "active", *rect);
            }
            // The rectangle is stored even when erasing, while field 1 says whether it counts.
            entry[1][av] = newRow;
            const Long six[6] = {(*rect)[0], (*rect)[1], (*rect)[2], (*rect)[3], (*rect)[0], (*rect)[1]};
            for (int f = 0; f < 6; ++f) entry[f + 2][av] = six[f];
        }
    }
    // The string mirrors the cells after every tick inside the grid. While it still holds
    // what this drag wrote last, only the changed cells' digits are written.
    std::string& hyper = ctx_.store.PersistenzHyper;
    // Digit k of the string is (step*25+row)*4 + view-1. For example, step 2, row 3, view 1 gives
    // (50+3)*4 = 212. A cell outside 0..9 drops back to a full rewrite.
    if (mirrorValid_ && hyper.size() == 1600 && hyper == mirror_) {
        for (const Cell& c : changed) {
            const std::size_t k = static_cast<std::size_t>((c.step * kRows + c.row) * 4 + (av - 1));
            const Long d = HyperZellen[c.step][c.row][av];
            if (d < 0 || d > 9) {
                mirrorValid_ = false;
                break;
            }
            hyper[k] = mirror_[k] = static_cast<char>('0' + d);
        }
    } else {
        mirrorValid_ = false;
    }
    // The full rewrite also refreshes the mirror, so the next tick can write digits again.
    if (!mirrorValid_) {
        MatrixZuString(HyperZellen, hyper);
        mirror_ = hyper;
        mirrorValid_ = true;
    }
    // Sent on every tick inside the grid, even one that changed no cell.
    command("Matrix\xE4nderung", "");
}

// Zeroes every cell and table field, then marks every step empty in views 1..4 and repaints the
// grid. Invalidating the mirror makes the next drag rewrite the whole string.
void ValueParts::LoescheMatrix() {
    mirrorValid_ = false;
    for (auto& step : HyperZellen)
        for (auto& row : step) row.fill(0);
    for (auto& step : HyperMatrix)
        for (auto& field : step) field.fill(0);
    clearMatrixRows();
    paint("hyperfeld");
}

// ---- persistence ----

void ValueParts::MatrixZuString(const Cells& cells, std::string& target) {
    // Written in place: the drag rewrites the string on every tick.
    target.resize(1600);
    // One digit per cell, in step, row, view order.
    std::size_t k = 0;
    for (Long s = 0; s < kSteps; ++s)
        for (Long r = 0; r < kRows; ++r)
            for (Long v = 1; v <= 4; ++v) {
                const Long c = cells[s][r][v];
                // Any cell outside 0..9 replaces the whole string with each cell's decimal text.
                if (c < 0 || c > 9) {
                    target = wideMatrixString(cells);
                    return;
                }
                target[k++] = static_cast<char>('0' + c);
            }
}

// Reads one character per cell in MatrixZuString's order. A non-digit leaves its cell as it was,
// and a short string leaves the remaining cells untouched.
void ValueParts::MatrixAusString(Cells& cells, const std::string& source) {
    std::size_t k = 0;
    for (Long s = 0; s < kSteps; ++s)
        for (Long r = 0; r < kRows; ++r)
            for (Long v = 1; v <= 4; ++v, ++k) {
                if (k >= source.size()) return;
                const char ch = source[k];
                if (ch >= '0' && ch <= '9') cells[s][r][v] = ch - '0';
            }
}

// The highest view marked "active" wins. If none is, AktuelleAnsicht keeps its value.
void ValueParts::LeseMatrixView() {
    for (Long k = 1; k <= 4; ++k)
        if (kit::equalText(ctx_.store.GetPersistenz("view" + kit::cstr(k)), "active")) AktuelleAnsicht = k;
}

void ValueParts::LeseMatrixAktiv() {
    // Each view's flag becomes 1 or 0 from its "activeN" persistence value.
    for (Long k = 1; k <= 4; ++k) AnsichtAktiv[k] = kit::equalText(ctx_.store.GetPersistenz("active" + kit::cstr(k)), "active") ? 1 : 0;
}

// ---- playback ----

Long ValueParts::GetMatrixWert(Long pos) {
    // The pattern plays 16 steps from each active view in turn, so it is 16 * a steps long. A
    // position with nothing to play gives -3.
    Long a = 0;
    for (Long k = 1; k <= 4; ++k) a += AnsichtAktiv[k] != 0 ? 1 : 0;
    if (a == 0) return -3;
    // A position before the pattern is nothing to play.
    if (pos < 0) return -3;
    // Without loop, a position past the end gives -4 once the pattern's duration is below
    // Spielzeit, and -3 otherwise.
    if (!isActive("loop") && pos >= 16 * a) return 16.0 * a * Schrittdauer < ctx_.Spielzeit ? -4 : -3;
    const Long r = pos % (16 * a);
    // Worked example with three active views and pos 37. r = 37 % 48 = 37, so n = 1+1+1+0 = 3: the
    // third active view, at step 37 % 16 = 5.
    const Long n = 1 + (r > 15) + (r > 31) + (r > 47);
    Long view = 0;
    for (Long k = 1, seen = 0; k <= 4; ++k)
        if (AnsichtAktiv[k] != 0 && ++seen == n) {
            view = k;
            break;
        }
    const Long step = pos % 16;
    // The first set row from the top wins and is returned as 24 - row, so row 0 gives 24 and row
    // 24 gives 0.
    for (Long row = 0; row < kRows; ++row)
        if (HyperZellen[step][row][view] != 0) return 24 - row;
    // An empty step gives -2 under cut and -1 otherwise.
    return isActive("cut") ? -2 : -1;
}

void ValueParts::AktualisiereTaktleiste() {
    // Schrittdauer is reset on each call before the total duration is taken from it.
    Schrittdauer = kSchrittdauer;
    const Long a = AnsichtAktiv[1] + AnsichtAktiv[2] + AnsichtAktiv[3] + AnsichtAktiv[4];
    const double total = 16.0 * a * Schrittdauer;
    const double t = ctx_.Spielzeit;
    const bool loop = isActive("loop");
    // MusterEnde is set only when the play time has moved since last time. Once set, it stops the
    // strip on any later call past the end.
    if (!loop && t != ctx_.VorigeSpielzeit && total < t) ctx_.MusterEnde = true;
    if (!loop && ctx_.MusterEnde && total < t) {
        command("StopTaktleiste", "");
        ctx_.hooks().SetButtonState(ctx_, "play", "passive");
        return;
    }
    Long pos = 0;
    // pos is the 1-based step within the pattern. For example, 2 active views and 23 whole steps
    // give fmod(23, 32) + 1 = 24. A time before 0, such as -1 step, gives 0 and then 32.
    if (a > 0 && std::isfinite(t)) {  // a play time that is no number shows no step
        const double steps = std::floor(t / Schrittdauer);
        pos = kit::saturatingCast<Long>(std::fmod(steps, 16.0 * a)) + 1;
        if (pos < 1) pos += 16 * a;  // a play time before 0
    }
    // An unchanged step draws nothing; the -1 that StartTaktleiste sets never matches, so the
    // first update always draws.
    if (pos == LetzterSchritt) return;
    const Long alt = LetzterSchritt;
    LetzterSchritt = pos;
    Long s = pos % 16;
    if (s == 0) s = 16;
    const Long b = (pos - s) / 16;
    Long altS = alt % 16;
    if (altS == 0) altS = 16;
    // Example: pos 24 gives s = 8 and block (24-8)/16 = 1. A previous position of 0 gives block
    // -1, which is moved to the highest active view's number minus one.
    Long altB = (alt - altS) / 16;
    if (altB == -1) {
        Long highest = 0;
        for (Long k = 1; k <= 4; ++k)
            if (AnsichtAktiv[k] != 0) highest = k;
        altB = highest - 1;
    }
    // Returns the (block+1)-th active view. With views 1, 3 and 4 active, block 1 gives 3, and a
    // block past the last active view gives that last view.
    auto viewOf = [&](Long block) {
        Long view = block;  // no active view: the block stands as the view
        for (Long k = 1; k <= 4; ++k)
            if (AnsichtAktiv[k] != 0) {
                if (block >= 0) view = k;
                --block;
            }
        return view;
    };
    const Long view = viewOf(b), altView = viewOf(altB);
    const Long av = AktuelleAnsicht;
    // On a block's first step, its view lamp is switched on within RadioLed if it is still
    // passive.
    if (s == 1) {
        const std::string lamp = "led" + kit::cstr(view);
        if (SkinElement* e = element(lamp); e && kit::equalText(e->state, "passive")) {
            module::DeaktiviereRadioGruppe(ctx_, "RadioLed");
            if ((e = element(lamp))) e->state = "active";
            paint(lamp);
        }
    }
    // A step is shown only when its view is the one on display. Its lamp lights, its cell is drawn
    // in rollover, and Pegelwert is set from random().
    if (view == av && av >= 0 && av <= 4) {
        AktuellerSchritt = s;
        const std::string lamp = "takt" + kit::cstr(s);
        if (SkinElement* e = element(lamp)) {
            e->state = "active";
            paint(lamp);
        }
        if (HyperMatrix[s - 1][1][av] != -1) {
            blitCell(kGrid, "passiverollover", s - 1, av);
            ctx_.Pegelwert = random() * 0.5 + 0.6;
        } else {
            ctx_.Pegelwert = isActive("cut") ? 0 : random() * 0.25;
        }
    }
    // The previous step's lamp goes out and its cell returns to active. When both branches run,
    // AktuellerSchritt ends up as the previous step.
    if (altView == av && av >= 0 && av <= 4) {
        AktuellerSchritt = altS;
        const std::string lamp = "takt" + kit::cstr(altS);
        if (SkinElement* e = element(lamp)) {
            e->state = "passive";
            paint(lamp);
        }
        if (altS >= 1 && altS <= kSteps && HyperMatrix[altS - 1][1][av] != -1) blitCell(kGrid, "active", altS - 1, av);
    }
}

// ---- commands ----

void ValueParts::StartTaktleiste() {
    // If the strip was already started, play is set active and the stop command is sent before the
    // state is reset.
    if (ctx_.TaktleisteGestartet) {
        ctx_.hooks().SetButtonState(ctx_, "play", "active");
        command("StopTaktLeiste", "");
    }
    ctx_.TaktleisteGestartet = true;
    ctx_.MusterEnde = false;
    module::DeaktiviereRadioGruppe(ctx_, "takt");
    // -1 makes the next AktualisiereTaktleiste draw whatever step it finds.
    LetzterSchritt = -1;
    ctx_.TaktleisteLaeuft = true;
    AktuellerSchritt = 1;
    if (SkinElement* e = element("takt1")) e->state = "passive";
}

void ValueParts::StopTaktleiste() {
    // The current step's cell is redrawn as active before the lamps and level are cleared.
    ZeichneMatrixSchritt(AktuellerSchritt);
    ctx_.TaktleisteLaeuft = false;
    ctx_.Pegelwert = 0;
    module::DeaktiviereRadioGruppe(ctx_, "takt");
    module::DeaktiviereRadioGruppe(ctx_, "radioled");
    ctx_.TaktleisteGestartet = false;
    ctx_.MusterEnde = false;
}

void ValueParts::SetViewMatrix(const std::string& value) {
    Long v = 0;
    // Text that is not a number keeps the current view, but the grid is still redrawn.
    if (kit::Variant(value).toLong(v).isOk()) AktuelleAnsicht = v;
    ZeigeMatrixView(AktuelleAnsicht);
    module::DeaktiviereRadioGruppe(ctx_, "takt");
}

void ValueParts::SetActiveMatrix(const std::string& value) {
    // The running flag is lowered while a view's flag is reread from its "activeN" element. It is
    // raised again with the strip back at step 1.
    module::DeaktiviereRadioGruppe(ctx_, "takt");
    ZeichneMatrixSchritt(AktuellerSchritt);
    const bool running = ctx_.TaktleisteLaeuft;
    ctx_.TaktleisteLaeuft = false;
    for (Long k = 1; k <= 4; ++k)
        if (value == kit::cstr(k)) AnsichtAktiv[k] = isActive("active" + kit::cstr(k)) ? 1 : 0;
    if (running) {
        ctx_.TaktleisteLaeuft = true;
        AktuellerSchritt = 1;
        if (SkinElement* e = element("takt1")) e->state = "passive";
    }
}

void ValueParts::loadpreset() {
    // Does nothing unless the strip was started.
    if (!ctx_.TaktleisteGestartet) return;
    command("StopTaktleiste", "");
    ctx_.hooks().SetButtonState(ctx_, "play", "passive");
}

void ValueParts::StarteWave() {
    const skin::ProcedureTrace trace("StarteWave");
    module::ModuleHooks& h = ctx_.hooks();
    // loop is switched off and rec and play on before the strip starts.
    h.SetButtonState(ctx_, "loop", "passive");
    h.SetButtonState(ctx_, "rec", "active");
    h.SetButtonState(ctx_, "play", "active");
    StartTaktleiste();
}

}  // namespace yx::scenes
