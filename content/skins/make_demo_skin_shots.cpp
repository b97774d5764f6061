// Screenshots of the demo skins as the scene module shows them: each tool's generated skin
// started on a headless screen of each resolution class, as the host starts it, and the
// host window's frame written as "preview/<prefix>_<class>_scene.bmp".
//
// make_demo_skin_shots <install root> <preview folder>
//
// The install root holds the generated files (make_demo_skins writes them). This tool is
// built with the tests and run only for previews, so the build's content step never waits
// for it; make_demo_skins --preview runs it when it is built beside it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "content/skins/demo_skins.h"
#include "modules/automation/testing/recording_hooks.h"
#include "modules/automation/yaxo_main.h"
#include "modules/scenes/scene_module.h"
#include "modules/scenes/testing/quiet_parts.h"
#include "modules/scenes/testing/scene_context.h"
#include "modules/scenes/value_parts.h"
#include "outside/xmldom/document.h"
#include "platform/gui/draw/image_io.h"
#include "platform/gui/headless.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace {

namespace fs = std::filesystem;
namespace skins = yx::content::skins;
namespace gui = yx::gui;
namespace gdi = yx::gdi;
namespace sys = yx::sys;
using namespace yx::scenes;

std::vector<uint8_t> readNative(const fs::path& p) { return sys::readNativeFile(p.string()).value_or(std::vector<uint8_t>{}); }

// The special elements' own windows (lists, wave views, text fields, the equaliser) are
// hosted controls this tool does not load: their areas show the skin's pictures.
class UnshownSpecialWindow : public SpecialWindow {
  public:
    void init(SceneWindow&, HWND, const std::string&) override {}
    void Start() override {}
    void close() override {}
    HWND hwnd() const override { return 0; }
};

// Whether a program-folder file is needed to show `tool` at `k`: every file but the other
// tools' pictures and the other classes' (the classes' presence files stay).
bool neededAt(const std::string& relative, const skins::Tool& tool, const skins::SkinClass& k) {
    for (const skins::Tool& t : skins::demoTools()) {
        const std::string pictures = "skin/grafik/" + t.prefix + "/";
        if (relative.rfind(pictures, 0) == 0)
            return &t == &tool && relative.rfind(pictures + "grafik" + k.letter + "/", 0) == 0;
    }
    return true;
}

// Copies what the program folder of `installRoot` holds for `tool` at `k` to the module
// folder `folder` (a Windows path under the configured root), with the tool's ini as the
// default one.
bool installSkin(const fs::path& installRoot, const std::string& folder, const skins::Tool& tool,
                 const skins::SkinClass& k) {
    const fs::path program = installRoot / skins::kProgramFolder;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(program, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        std::string relative = fs::relative(it->path(), program).generic_string();
        if (!neededAt(relative, tool, k)) continue;
        for (char& c : relative)
            if (c == '/') c = '\\';
        const std::string target = folder + "\\" + relative;
        const std::vector<uint8_t> bytes = readNative(it->path());
        sys::createFolderTree(sys::folderOf(target));
        if (!sys::writeFileAtomic(target, bytes.data(), bytes.size())) return false;
    }
    const std::vector<uint8_t> ini = readNative(program / tool.ini);
    return !ec && !ini.empty() && sys::writeFileAtomic(folder + "\\Yaxo.ini", ini.data(), ini.size());
}

// One tool at one class: the scene started in a host window of its size on a headless
// screen of the class, the presented frame returned (empty when the scene did not start).
gdi::SurfacePtr sceneShot(const skins::Tool& tool, const skins::SkinClass& k, const std::string& folder) {
    gui::initialize(gui::BackendKind::Headless);
    gui::headless::setScreenSize(k.width, k.width * 3 / 4);
    gdi::SurfacePtr frame;
    {
        sys::VirtualClock clock(100000);
        yx::scenes::testing::ValueContext composed;
        yx::module::ModuleContext& ctx = composed.ctx;
        SceneModule& scenes = composed.scenes;
        ValueParts& values = composed.values;
        ctx.store.setDocumentFactory([](yx::com::Ref<yx::com::Object>& out) {
            out = yx::com::Ref<yx::com::Object>(yx::com::makeRef<yx::xmldom::Document>());
            return yx::kit::Status::ok();
        });
        values.install();
        composed.parts.windows = [](const std::string&) { return std::make_shared<UnshownSpecialWindow>(); };
        auto form = yx::com::makeRef<yx::module::testing::FakeHostForm>();
        auto obj = yx::module::testing::hostedObject(ctx, folder, form);
        const int32_t w = skins::scaled(tool.width, k.unit), h = skins::scaled(tool.height, k.unit);
        gui::CreateParams p;
        p.rect = {0, 0, w, h};
        p.style = gui::WS_VISIBLE;
        HWND host = gui::createWindow(p);
        std::string ini;
        obj->YaxoInit(ini);
        obj->YaxoStart();
        int32_t hwnd = host;
        obj->SetYaxoWindow(hwnd);
        std::string visible = "visible", empty;
        obj->ModulBefehl(visible, empty);
        obj->FormVisible();
        for (int i = 0; i < 20 && gui::pumpOnce() > 0; ++i) {
        }
        if (scenes.AktuelleForm && scenes.AktuelleForm->hwnd()) frame = gui::headless::presentedFrame(host);
        ctx.ModulInstanz.reset();
        obj.reset();
    }
    gui::shutdown();
    gui::clearQuit();
    return frame;
}

bool writeFile(const fs::path& target, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_demo_skin_shots <install root> <preview folder>\n");
        return 2;
    }
    const fs::path installRoot = argv[1], preview = argv[2];
    // A private root for the path service, removed at the end.
    std::string root = (fs::temp_directory_path() / "yx-shots-XXXXXX").string();
    if (!mkdtemp(root.data()) || !sys::configureRoot(root)) {
        std::fprintf(stderr, "make_demo_skin_shots: cannot create a working folder\n");
        return 1;
    }
    bool ok = true;
    for (const skins::Tool& t : skins::demoTools())
        for (const skins::SkinClass& k : skins::skinClasses()) {
            const std::string name = t.prefix + "_" + std::to_string(k.width) + "_scene.bmp";
            const std::string folder = "c:\\Shots\\" + t.prefix + std::to_string(k.width);
            gdi::SurfacePtr frame =
                installSkin(installRoot, folder, t, k) ? sceneShot(t, k, folder) : nullptr;
            if (!frame || !writeFile(preview / "preview" / name, gdi::writeBmp24(*frame))) {
                std::fprintf(stderr, "make_demo_skin_shots: no scene for %s\n", name.c_str());
                ok = false;
            }
        }
    std::error_code ec;
    fs::remove_all(root, ec);
    return ok ? 0 : 1;
}
