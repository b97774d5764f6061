// Command lists and values as the host and the skins send them: the input's first line is
// the command list, the second the value list, the third a key code reported as an event;
// its first byte picks the mode. Every path must end without a fault, and nested commands
// stay within the nesting bound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "modules/automation/testing/recording_hooks.h"
#include "modules/automation/yaxo_main.h"

namespace {

using namespace yx;
using namespace yx::module;

void addElement(ModuleContext& ctx, const char* name, const char* state, const char* fn = "", const char* fv = "") {
    skin::SkinElement e;
    e.name = name;
    e.state = state;
    e.functionname = fn;
    e.functionvalue = fv;
    e.radiogroup = "takt";
    ctx.store.Buttons.push_back(e);
    (void)ctx.store.ButtonCollection.add(static_cast<Long>(ctx.store.Buttons.size() - 1), std::string(name));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string in(reinterpret_cast<const char*>(data), size);
    std::string lines[3];
    for (std::size_t i = 0, start = 0; i < 3 && start <= in.size(); ++i) {
        std::size_t end = in.find('\n', start);
        if (end == std::string::npos) end = in.size();
        lines[i] = in.substr(start, end - start);
        start = end + 1;
    }
    static const char* const modes[] = {"HYPER", "VIMSA", "SCRATCH", "KOLBO", "VOCODER", "ROBOTVOICE", "other"};
    testing::RecordedContext recorded;
    testing::CallLog& log = recorded.log;
    ModuleContext& ctx = recorded.ctx;
    ctx.ModusWort = modes[size ? data[0] % 7 : 0];
    addElement(ctx, "PLAY", "active", "deactivatebutton%&%pushactivebutton", "REC%&%scratch_stift");
    addElement(ctx, "REC", "passive");
    addElement(ctx, "scratch_stift", "active", "activatebutton%&%pushactivebutton", "scratch_stift%&%scratch_stift");
    addElement(ctx, "MOUSESPEED_SCROLLER", "passive");
    com::Ref<Yaxo_main> obj = com::makeRef<Yaxo_main>(ctx);
    com::Ref<com::Object> self(obj);
    obj->InstanzUebergabe(self);
    auto form = com::makeRef<testing::FakeHostForm>();
    form->onEvent = [&](std::string&, std::string& v1, std::string& v2) {
        if (log.size() < 64 && v1 == "resetbutton") obj->ModulBefehl(v1, v2);
    };
    com::Ref<com::Object> f(form);
    obj->SetComForm(f);
    obj->sendEvents = true;

    SplitBefehle(ctx, lines[0], lines[1], 0, 0);
    std::string b = "YaxoKeyCode", v2 = "0";
    obj->EventAusloesen(b, lines[2], v2);
    int32_t k = static_cast<int32_t>(kit::Variant(lines[2]).longOr(0));
    obj->KeyEvent(k);
    DeaktiviereRadioGruppe(ctx, lines[1]);
    if (ctx.commandDepth != 0) __builtin_trap();
    ctx.ModulInstanz.reset();
    return 0;
}
