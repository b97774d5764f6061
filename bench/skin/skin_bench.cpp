// Each reports ratio_to_reference (bench/gui/bench_ratio.h):
//   BM_ReadSkinRatio    the skin reader over a synthetic skin of 5 scenes x (300 bitmaps +
//                       200 elements), against pugixml parsing the same files and reading
//                       every attribute once through its own API (target <= 3);
//   BM_ReadSkinByIdRatio  the same with the document called by dispatch id only;
//   BM_GetWertRatio     GetWert of a free key on an element with 20 free keys, against a
//                       fixed key of the same element (target <= 3);
//   BM_SetEintragRatio  SetEintrag on a string of 500 entries, against std::string::find
//                       of the same anchored key, one erase and one append (target <= 2);
//   BM_SkinFromCachesRatio  the same skin from its current caches (application choice and
//                       tables), against reading it from the XML (target <= 0.2);
//   BM_ScenePicturesRatio  loading and freeing the 40 pictures of one scene through the
//                       bitmap store and the picture loader, against reading and decoding
//                       the same files with the drawing layer's readers (target <= 1.1).
// The first two also report faults_per_op, the minor page faults of subject and reference
// per iteration. With glibc's default thresholds a table as large as the largest block freed
// before is mapped afresh on every iteration, and on a virtual machine those first touches
// can cost more than the reading itself; GLIBC_TUNABLES (see docs/design.md) keeps freed
// memory for a measurement of the work alone.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <pugixml.hpp>

#include "bench/gui/bench_ratio.h"
#include "modules/skin/skin_store.h"
#include "modules/skin/testing/quiet_seams.h"
#include "outside/xmldom/document.h"
#include "platform/gui/draw/image_io.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

using namespace yx;

void ensureRoot() {
    static bool done = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "yx_skin_bench_XXXXXX").string();
        const char* dir = mkdtemp(pattern.data());
        return dir && sys::configureRoot(dir);
    }();
    (void)done;
}

skin::DocumentFactory inProcess() {
    return [](com::Ref<com::Object>& out) {
        out = com::Ref<com::Object>(com::makeRef<xmldom::Document>());
        return kit::Status::ok();
    };
}

constexpr int kScenes = 5, kBitmaps = 300, kElements = 200;

void writeSkin() {
    sys::createFolderTree("c:\\bench\\");
    std::string app = "<SKIN><APPLICATION TITLE=\"Bench\"/><SCENES>";
    for (int s = 0; s < kScenes; ++s) {
        std::string name = "scene" + std::to_string(s);
        app += "<" + name + " PATH=\"" + name + ".xml\"/>";
        std::string xml = "<SCENE><DEFAULT><BITMAP><t><SOURCEPOSITION WIDTH=\"10\"/></t></BITMAP></DEFAULT><BITMAP>";
        for (int b = 0; b < kBitmaps; ++b)
            xml += "<b" + std::to_string(s) + "_" + std::to_string(b) + "><SOURCEPOSITION LEFT=\"" + std::to_string(b) +
                   "\" TOP=\"5\" WIDTH=\"40\" HEIGHT=\"20\" PATH=\"pics\\p.bmp\"/><TEXT FONT=\"Arial\" SIZE=\"12\"/></b" +
                   std::to_string(s) + "_" + std::to_string(b) + ">";
        xml += "</BITMAP><BUTTON>";
        for (int e = 0; e < kElements; ++e)
            xml += "<e" + std::to_string(s) + "_" + std::to_string(e) +
                   " SUBTYP=\"onoff\" QUICKTIP=\"q\"><SOURCE ACTIVE=\"a\" PASSIVE=\"p\"/><POSITION LEFT=\"1\" TOP=\"2\" "
                   "WIDTH=\"3\" HEIGHT=\"4\"/><VALUES MIN=\"0\" MAX=\"100\" STARTWERT=\"5\"/></e" +
                   std::to_string(s) + "_" + std::to_string(e) + ">";
        xml += "</BUTTON></SCENE>";
        sys::writeFileAtomic("c:\\bench\\" + name + ".xml", xml.data(), xml.size());
    }
    app += "</SCENES></SKIN>";
    sys::writeFileAtomic("c:\\bench\\app.xml", app.data(), app.size());
}

template <skin::DocumentReach Reach>
[[gnu::noinline]] void readWithStore() {
    skin::testing::StandaloneStore store;
    store.setDocumentFactory(inProcess());
    store.setDocumentReach(Reach);
    store.AppPfad = "c:\\bench";
    store.SkinEinheit = 32;
    store.ReadXmlApplicationFile("c:\\bench\\app.xml");
    store.ReadXmlFile();
    benchmark::DoNotOptimize(store.Buttons.size());
}

[[gnu::noinline]] void readWithPugixml() {
    std::size_t sum = 0;
    for (const char* file : {"c:\\bench\\app.xml"}) {
        pugi::xml_document d;
        d.load_file(sys::toNative(file)->c_str());
    }
    for (int s = 0; s < kScenes; ++s) {
        auto native = sys::toNative("c:\\bench\\scene" + std::to_string(s) + ".xml");
        pugi::xml_document d;
        d.load_file(native->c_str());
        std::vector<pugi::xml_node> stack{d.document_element()};
        while (!stack.empty()) {
            pugi::xml_node n = stack.back();
            stack.pop_back();
            for (pugi::xml_attribute a : n.attributes()) sum += std::string(a.value()).size();
            for (pugi::xml_node k : n.children())
                if (k.type() == pugi::node_element) stack.push_back(k);
        }
    }
    benchmark::DoNotOptimize(sum);
}

long minorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// runWithReference, also reporting the page faults of subject and reference together per
// iteration: on a virtual machine a first touch of fresh memory can cost more than the work.
template <class Subject, class Reference>
void runCountingFaults(benchmark::State& state, Subject subject, Reference reference) {
    const long before = minorFaults();
    yx::bench::runWithReference(state, subject, reference);
    const double n = static_cast<double>(state.iterations());
    state.counters["faults_per_op"] = n > 0 ? static_cast<double>(minorFaults() - before) / n : 0;
}

void BM_ReadSkinRatio(benchmark::State& state) {
    ensureRoot();
    writeSkin();
    runCountingFaults(state, readWithStore<skin::DocumentReach::Typed>, readWithPugixml);
}
BENCHMARK(BM_ReadSkinRatio)->Unit(benchmark::kMillisecond)->UseManualTime();

// The same reader calling the document by dispatch id only, as it reaches any document
// that is not our own in-process class (and as it read every document before).
void BM_ReadSkinByIdRatio(benchmark::State& state) {
    ensureRoot();
    writeSkin();
    runCountingFaults(state, readWithStore<skin::DocumentReach::Dispatch>, readWithPugixml);
}
BENCHMARK(BM_ReadSkinByIdRatio)->Unit(benchmark::kMillisecond)->UseManualTime();

skin::SkinStore* configured(skin::SkinStore& store, bool withCaches) {
    store.setDocumentFactory(inProcess());
    store.AppPfad = "c:\\bench";
    store.SkinEinheit = 32;
    store.SkinBreite = 1024;
    // Without DatenPfad the store neither finds nor writes caches: a pure XML load.
    store.DatenPfad = withCaches ? "c:\\bench\\app.xml" : "";
    return &store;
}

[[gnu::noinline]] void loadFromCaches() {
    skin::testing::StandaloneStore store;
    configured(store, true)->LadeApplikation("c:\\bench\\app.xml");
    store.ReadXmlFile();
    if (store.CacheVeraltet) std::abort();  // the comparison would be meaningless
    benchmark::DoNotOptimize(store.Buttons.size());
}

[[gnu::noinline]] void loadFromXml() {
    skin::testing::StandaloneStore store;
    configured(store, false)->ReadXmlApplicationFile("c:\\bench\\app.xml");
    store.ReadXmlFile();
    benchmark::DoNotOptimize(store.Buttons.size());
}

void BM_SkinFromCachesRatio(benchmark::State& state) {
    ensureRoot();
    writeSkin();
    for (const char* f : {"c:\\bench\\app.raw", "c:\\bench\\appbi1024.raw", "c:\\bench\\appbu1024.raw"})
        sys::deleteFileRetry(f, 1, 0);
    // Two starts make every cache current: the first writes them, the second stamps the
    // application cache.
    for (int i = 0; i < 2; ++i) {
        skin::testing::StandaloneStore warm;
        configured(warm, true)->LadeApplikation("c:\\bench\\app.xml");
        warm.ReadXmlFile();
    }
    runCountingFaults(state, loadFromCaches, loadFromXml);
}
BENCHMARK(BM_SkinFromCachesRatio)->Unit(benchmark::kMillisecond)->UseManualTime();

constexpr int kPictures = 40;

void writePictures() {
    sys::createFolderTree("c:\\bench\\pics\\");
    gdi::Surface s;
    s.allocate(320, 200, 24, true);
    for (int32_t y = 0; y < 200; ++y)
        for (int32_t x = 0; x < 320; ++x) s.setColor(x, y, gdi::rgb(x & 255, y & 255, (x ^ y) & 255));
    auto bmp = gdi::writeBmp24(s);
    auto jpg = gdi::writeJpeg(s);
    for (int i = 0; i < kPictures; ++i) {
        const auto& bytes = i % 4 == 3 ? jpg : bmp;
        std::string name = "c:\\bench\\pics\\p" + std::to_string(i) + (i % 4 == 3 ? ".jpg" : ".bmp");
        sys::writeFileAtomic(name, bytes.data(), bytes.size());
    }
}

void BM_ScenePicturesRatio(benchmark::State& state) {
    ensureRoot();
    writePictures();
    skin::testing::StandaloneStore store;
    store.GrafikPfad = "c:\\bench\\";
    for (int i = 0; i < kPictures; ++i) {
        skin::SkinBitmap b;
        b.name = "p" + std::to_string(i);
        b.scene = "Main";
        b.path = "pics\\p" + std::to_string(i) + (i % 4 == 3 ? ".jpg" : ".bmp");
        store.Bitmaps.push_back(b);
    }
    skin::SkinStore::fillBitmapCollection(store.BitmapCollection, store.Bitmaps);
    yx::bench::runWithReference(
        state,
        [&] {
            store.FillUpBitmapColl();
            store.LoadAllBitmaps("Main", store.Bitmaps);
            benchmark::DoNotOptimize(store.Bitmaps[1].pixels);
            store.UnLoadAllBitmaps("Main", store.Bitmaps);
        },
        [&] {
            // A scene holds all its pictures at once; so does the reference.
            std::vector<gdi::SurfacePtr> pictures;
            for (std::size_t i = 1; i < store.Bitmaps.size(); ++i) {
                auto bytes = sys::readWholeFile(store.GrafikPfad + store.Bitmaps[i].path);
                bool jpeg = store.Bitmaps[i].path.back() == 'g';
                pictures.push_back(jpeg ? gdi::readJpeg(bytes->data(), bytes->size())
                                        : gdi::readBmp(bytes->data(), bytes->size()));
            }
            benchmark::DoNotOptimize(pictures.back().get());
        });
}
BENCHMARK(BM_ScenePicturesRatio)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_GetWertRatio(benchmark::State& state) {
    skin::testing::StandaloneStore store;
    skin::SkinElement e;
    e.name = "eq";
    e.startwert = 7;
    e.values.reset();
    for (int k = 0; k < 20; ++k) {
        skin::Long col = e.values.addColumn();
        e.values.cell(1, col) = "value" + std::to_string(k);
        e.values.cell(2, col) = std::to_string(k);
    }
    store.Buttons.push_back(e);
    (void)store.ButtonCollection.add(1, "eq");
    const std::string name = "eq", freeKey = "value10", fixedKey = "startwert";
    constexpr int kBlock = 1000;
    yx::bench::runWithReference(
        state, [&] { for (int i = 0; i < kBlock; ++i) benchmark::DoNotOptimize(store.GetWert(name, freeKey)); },
        [&] { for (int i = 0; i < kBlock; ++i) benchmark::DoNotOptimize(store.GetWert(name, fixedKey)); });
}
BENCHMARK(BM_GetWertRatio)->UseManualTime();

void BM_SetEintragRatio(benchmark::State& state) {
    skin::testing::StandaloneStore store;
    std::string base;
    for (int i = 0; i < 500; ++i) base += "knob" + std::to_string(i) + "#\xB0_#" + std::to_string(i) + "%\xB0_%";
    std::string mine = base, plain = base;
    const std::string name = "knob250";
    int v = 0;
    std::string value;
    yx::bench::runWithReference(
        state,
        [&] {
            value = std::to_string(++v);
            store.SetEintrag(mine, name, value);
        },
        [&] {
            std::size_t at = plain.find("%\xB0_%" + name + "#\xB0_#");
            if (at != std::string::npos) {
                at += 4;
                std::size_t end = plain.find("%\xB0_%", at);
                plain.erase(at, end + 4 - at);
            }
            plain += name + "#\xB0_#" + value + "%\xB0_%";
        });
    benchmark::DoNotOptimize(plain);
}
BENCHMARK(BM_SetEintragRatio)->UseManualTime();

}  // namespace
