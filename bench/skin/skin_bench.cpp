// Each reports ratio_to_reference (bench/gui/bench_ratio.h):
//   BM_ReadSkinRatio    the skin reader over a synthetic skin of 5 scenes x (300 bitmaps +
//                       200 elements), against pugixml parsing the same files and reading
//                       every attribute once through its own API (target <= 3);
//   BM_GetWertRatio     GetWert of a free key on an element with 20 free keys, against a
//                       fixed key of the same element (target <= 3);
//   BM_SetEintragRatio  SetEintrag on a string of 500 entries, against std::string::find
//                       of the same anchored key, one erase and one append (target <= 2).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <pugixml.hpp>

#include "bench/gui/bench_ratio.h"
#include "modules/skin/skin_store.h"
#include "outside/xmldom/document.h"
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
    yx::bench::runWithReference(state, readWithStore, readWithPugixml);
}
BENCHMARK(BM_ReadSkinRatio)->Unit(benchmark::kMillisecond)->UseManualTime();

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
    yx::bench::runWithReference(
        state, [&] { for (int i = 0; i < kBlock; ++i) benchmark::DoNotOptimize(store.GetWert(name, freeKey)); },
        [&] { for (int i = 0; i < kBlock; ++i) benchmark::DoNotOptimize(store.GetWert(name, fixedKey)); });
}
BENCHMARK(BM_GetWertRatio)->UseManualTime();

void BM_SetEintragRatio(benchmark::State& state) {
    skin::SkinStore store;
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
