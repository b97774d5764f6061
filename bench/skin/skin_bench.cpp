// Ratios measured back to back in one run:
//   read_over_pugixml   the skin reader over a synthetic skin of 5 scenes x (300 bitmaps +
//                       200 elements), against pugixml parsing the same files and reading
//                       every attribute once through its own API (target <= 3);
//   free_over_fixed     GetWert of a free key on an element with 20 free keys, against a
//                       fixed key of the same element (target <= 3);
//   seteintrag_over_plain  SetEintrag on a string of 500 entries, against std::string::find
//                       of the same anchored key, one erase and one append (target <= 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include <pugixml.hpp>

#include "modules/skin/skin_store.h"
#include "outside/xmldom/document.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

using namespace yx;
using Clock = std::chrono::steady_clock;
double secs(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void ensureRoot() {
    static bool done = [] {
        char pattern[] = "/tmp/yx_skin_bench_XXXXXX";
        const char* dir = mkdtemp(pattern);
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

void readWithStore() {
    skin::SkinStore store;
    store.setDocumentFactory(inProcess());
    store.AppPfad = "c:\\bench";
    store.SkinEinheit = 32;
    store.ReadXmlApplicationFile("c:\\bench\\app.xml");
    store.ReadXmlFile();
    benchmark::DoNotOptimize(store.Buttons.size());
}

void readWithPugixml() {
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

void BM_ReadSkinRatio(benchmark::State& state) {
    ensureRoot();
    writeSkin();
    double mine = 0, reference = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        readWithStore();
        auto t1 = Clock::now();
        readWithPugixml();
        auto t2 = Clock::now();
        mine += secs(t0, t1);
        reference += secs(t1, t2);
    }
    state.counters["store_ms"] = mine / static_cast<double>(state.iterations()) * 1e3;
    state.counters["read_over_pugixml"] = reference > 0 ? mine / reference : 0;
}
BENCHMARK(BM_ReadSkinRatio)->Unit(benchmark::kMillisecond);

void BM_GetWertRatio(benchmark::State& state) {
    skin::SkinStore store;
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
    double freeT = 0, fixedT = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kBlock; ++i) benchmark::DoNotOptimize(store.GetWert(name, freeKey));
        auto t1 = Clock::now();
        for (int i = 0; i < kBlock; ++i) benchmark::DoNotOptimize(store.GetWert(name, fixedKey));
        auto t2 = Clock::now();
        freeT += secs(t0, t1);
        fixedT += secs(t1, t2);
    }
    state.counters["free_over_fixed"] = fixedT > 0 ? freeT / fixedT : 0;
}
BENCHMARK(BM_GetWertRatio);

void BM_SetEintragRatio(benchmark::State& state) {
    skin::SkinStore store;
    std::string base;
    for (int i = 0; i < 500; ++i) base += "knob" + std::to_string(i) + "#\xB0_#" + std::to_string(i) + "%\xB0_%";
    std::string mine = base, plain = base;
    const std::string name = "knob250";
    double mineT = 0, plainT = 0;
    int v = 0;
    for (auto _ : state) {
        std::string value = std::to_string(++v);
        auto t0 = Clock::now();
        store.SetEintrag(mine, name, value);
        auto t1 = Clock::now();
        std::size_t at = plain.find("%\xB0_%" + name + "#\xB0_#");
        if (at != std::string::npos) {
            at += 4;
            std::size_t end = plain.find("%\xB0_%", at);
            plain.erase(at, end + 4 - at);
        }
        plain += name + "#\xB0_#" + value + "%\xB0_%";
        auto t2 = Clock::now();
        mineT += secs(t0, t1);
        plainT += secs(t1, t2);
    }
    benchmark::DoNotOptimize(plain);
    state.counters["seteintrag_over_plain"] = plainT > 0 ? mineT / plainT : 0;
}
BENCHMARK(BM_SetEintragRatio);

}  // namespace
