// The arranger's redraw of all 17 rows (2500 placements on every track) at the first and at
// the last view position, against a plain loop of the same blits: the destination
// rectangles the redraw touched, recorded once, copied from the same source picture into
// the same target. The ratio is the cost of the walk, the clipping and the gap logic; the
// share of a 4 ms idle tick is reported as context.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "app/song/ui/arranger_view.h"
#include "app/song/ui/tests/view_geometry.h"
#include "platform/gui/draw/gdi.h"

namespace {

using namespace yx;
using namespace yx::song;
using namespace yx::song::ui;

constexpr int32_t kW = 1000, kH = 520, kSample = 5, kSpacing = 48;

class NoBox : public PictureBox {
  public:
    void place(const gdi::Rect& r) override { r_ = r; }
    gdi::Rect rect() const override { return r_; }
    void show(bool) override {}
    bool visible() const override { return false; }
    gdi::HDC dc() override { return 0; }

  private:
    gdi::Rect r_{};
};

class MainPage : public ArrangerPage {
  public:
    bool pageShown(int32_t bits) override { return (bits & kMainPage) != 0; }
    bool featurePageShown() override { return false; }
    void invalidate(const gdi::Rect&) override {}
    int32_t layoutX() override { return 0; }
    int32_t layoutY() override { return 0; }
    gdi::Rect elementRect(int32_t) override { return {100, 20, 804, 40}; }
    void drawText(int32_t, int32_t, int32_t, std::string_view, std::string_view) override {}
    void showField(std::string_view, std::string_view) override {}
    std::string mixName() override { return {}; }
    void setSlider(int32_t, int32_t) override {}
    void setWert(int32_t, int32_t) override {}
    void showActive(int32_t) override {}
    void hourglass(bool) override {}
    gdi::HDC alternativeBackground() override { return 0; }
};

class Quiet : public ArrangerTransport, public ArrangerEditing, public SampleListPort, public EditViewPort, public GroovePort {
  public:
    int32_t RotTakt() override { return 0; }
    void setRedBar(int32_t) override {}
    int32_t LoopLinks() override { return 0; }
    int32_t LoopRechts() override { return 0; }
    void setLoop(int32_t, int32_t) override {}
    bool LoopSchalter() override { return false; }
    bool playing() override { return false; }
    int32_t cursorColumn() override { return 0; }
    void SetRot(int32_t) override {}
    void AllStop(std::string_view) override {}
    void PlayInit(std::string_view) override {}
    void RotPlayRestart() override {}
    void SofortAus(std::string_view) override {}
    bool AuswahlAufheben() override { return false; }
    void MarkierenImRechteck(int32_t, int32_t, int32_t, int32_t, bool) override {}
    void PlatzierungenVerschieben(int32_t, int32_t, bool) override {}
    void UndoSpeichern() override {}
    void SampleToHdc(int32_t, bool) override {}  // the tile is drawn once, up front
    void SelSa(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void rowUp() override {}
    void rowDown() override {}
    void prepareEditView(int32_t, int32_t, int32_t, int32_t) override {}
    void closeQuickSlider() override {}
    void SEDraw(int32_t) override {}
    int32_t createQuickSlider(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t volume() override { return 0; }
    void SetTaktLeds(int32_t) override {}
    bool DrumDoppelTest(int32_t) override { return false; }
};

struct Scene {
    Scene() : song(core::BuildEdition(core::EditionKind::Rilo3)), view(song, {page, quiet, quiet, quiet, quiet, quiet}) {
        target = gdi::createWindowDC(gdi::makeSurface(kW, kH, 32), [this](const gdi::Rect& r) {
            if (recording) rects.push_back(r);
        });
        background = gdi::createSurfaceDC(gdi::makeSurface(kW, kH, 32));
        tile = gdi::createSurfaceDC(gdi::makeSurface(4096, 64, 32));
        gdi::fillSolid(background, {0, 0, kW, kH}, gdi::rgb(20, 40, 60));
        gdi::fillSolid(tile, {0, 0, 4096, 64}, gdi::rgb(200, 100, 0));
        song.library.Takte[kSample] = 1;
        song.library.Breite[kSample] = 32;
        for (int32_t t = 0; t <= song.ed().LetzteSpur; ++t) {
            Spur& s = song.Spuren[static_cast<size_t>(t)];
            for (int32_t i = 0; i < kMaxPlacements; ++i)
                s.Slots[static_cast<size_t>(i)] = Platzierung{i * kSpacing, static_cast<int16_t>(kSample)};
            s.Anzahl = kMaxPlacements;
        }
        view.SpurenAnsichtInit(testing::testGeometry(&box, &box, tile, target, background));
    }
    ~Scene() {
        gdi::deleteDC(target);
        gdi::deleteDC(background);
        gdi::deleteDC(tile);
    }
    void redraw() {
        song.AlleSpurenNeu();
        view.SpurenZeichnen();
    }
    void record(int32_t first) {
        view.setFirstBar(first);
        rects.clear();
        recording = true;
        redraw();
        recording = false;
    }

    SongContext song;
    MainPage page;
    Quiet quiet;
    NoBox box;
    ArrangerView view;
    gdi::HDC target = 0, background = 0, tile = 0;
    std::vector<gdi::Rect> rects;
    bool recording = false;
};

Scene& scene() {
    static Scene s;
    return s;
}

// Context: the share of one 4 ms idle tick a redraw takes, from the measured time per pass.
void report(benchmark::State& state, double seconds) {
    state.counters["blits"] = static_cast<double>(scene().rects.size());
    if (state.iterations() > 0) state.counters["tick_share"] = seconds / static_cast<double>(state.iterations()) / 0.004;
}

double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_SpurenZeichnen(benchmark::State& state) {
    Scene& s = scene();
    s.record(static_cast<int32_t>(state.range(0)));
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        s.redraw();
        benchmark::ClobberMemory();
        seconds += since(t0);
    }
    report(state, seconds);
}

// The reference: the same destination rectangles, each one block copy from the page picture
// at the same place (the redraw copies from it or from the tile).
void BM_PlainBlits(benchmark::State& state) {
    Scene& s = scene();
    s.record(static_cast<int32_t>(state.range(0)));
    const std::vector<gdi::Rect> rects = s.rects;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (const gdi::Rect& r : rects)
            gdi::bitBlt(s.target, r.left, r.top, r.width(), r.height(), s.background, r.left, r.top, gdi::SRCCOPY);
        benchmark::ClobberMemory();
        seconds += since(t0);
    }
    report(state, seconds);
}

BENCHMARK(BM_SpurenZeichnen)->Arg(0)->Arg(977);
BENCHMARK(BM_PlainBlits)->Arg(0)->Arg(977);

}  // namespace
