// The scene tick: once per pass of the host's main loop, in a fixed order, the end of a
// speech output, the quick-tip clock, the element steps of the lists, the level sliders,
// the fades, and the spring-back of pressed push buttons.
#include "modules/scenes/scene_module.h"
#include "modules/automation/yaxo_main.h"
#include "platform/kit/numbers.h"

namespace yx::scenes {

void SceneModule::SzenenTick(ModuleContext&) { SzenenTick(); }

void SceneModule::SzenenTick() {
    // 1.
    const Long t = now();
    tools().toolTick();
    // 2. The end of a speech output, handled once.
    if (SprachausgabeLaeuft) {
        SpracheLief = true;
    } else if (SpracheLief) {
        SpracheLief = false;
        const char* word = nullptr;
        if (FxSzeneAngefordert) {
            FxSzeneAngefordert = false;
            word = "fxsave";
        } else if (SprachdateiAngefordert) {
            SprachdateiAngefordert = false;
            word = "savespeak";
        }
        if (word) {
            std::string b = "YaxoBefehl", v1 = word, v2 = store().AppPfad + "\\voice.wav";
            module::raiseEvent(ctx_, b, v1, v2);
        }
        tools().robotVoiceReset();
        setMousePointer(ctx_, 0);
    }
    // 3. The quick-tip clock.
    {
        const SkinElement* q = element(QuicktipElement);
        // A lookup: a skin without the quick-tip element waits no time.
        const int64_t wait = q ? q->quicktipwait : 0;
        std::shared_ptr<SceneWindow> form = AktuelleForm;
        if (LetzteEingabeZeit != 0 && static_cast<int64_t>(t) - LetzteEingabeZeit > wait) {
            if (!QuicktipSichtbar) {
                if (QuicktipElement != 0 && form) form->ShowQuicktip(QuicktipElement);
            } else if (form && form->loaded()) {
                const gui::Point p = gui::cursorPos();
                const gui::Rect r = gui::windowRect(form->hwnd());
                if (p.x < r.left || p.x > r.right || p.y > r.bottom || p.y < r.top) {
                    form->HideQuickTip();
                    LetzteEingabeZeit = 0;
                    QuicktipElement = 0;
                }
            }
        } else if (QuicktipSichtbar && form) {
            form->HideQuickTip();
        }
    }
    ValueSteps& p = values();
    ScratchSteps& sc = scratch();
    // 4.
    if (ctx_.TaktleisteLaeuft) p.AktualisiereTaktleiste();
    // 5. Each forward walk takes its count once; an entry gone meanwhile is skipped.
    auto walk = [](IndexList& list, auto&& step) {
        const long n = list.count();
        for (long k = 1; k <= n; ++k)
            if (const Long* i = list.item(k)) step(*i);
    };
    walk(MatrixListe, [&](Long i) { p.MatrixZiehen(i); });
    // 6.
    if (LiveCursorAn) sc.LiveScratchTick();
    // 7.
    walk(DrehListe, [&](Long i) { sc.AnimiereTurntableL(i); });
    // 8.
    walk(ScratchControlListe, [&](Long i) { sc.RufeScratchControl(i); });
    // 9.
    if (ctx_.TaktleisteLaeuft) walk(store().VolumeSliderCollection, [&](Long i) { SetzeVolumeSlider(i); });
    // 10.
    walk(SliderListe, [&](Long i) { p.ZieheRegler(i); });
    // 11.
    walk(ScrollerListe, [&](Long i) { p.ZieheScroller(i); });
    // 12. Backwards: a finished fade leaves the list.
    for (long k = FadeListe.count(); k >= 1; --k)
        if (const Long* i = FadeListe.item(k)) FadeButton(*i);
    // Pushed buttons spring back 100 ms after their press.
    if (!springBacks.empty()) runSpringBacks();
}

void SceneModule::runSpringBacks() {
    const Long t = now();
    tools().toolTick();
    std::vector<SpringBack> due;
    for (auto it = springBacks.begin(); it != springBacks.end();) {
        if (static_cast<int64_t>(t) - it->pressedAt >= kPushSpringBackMs) {
            due.push_back(*it);
            it = springBacks.erase(it);
        } else {
            ++it;
        }
    }
    for (const SpringBack& s : due) {
        SkinElement* e = element(s.index);
        std::shared_ptr<SceneWindow> w = s.window.lock();
        if (!e) continue;
        e->state = "passive";
        if (const SkinBitmap* pic = sourcePicture(e->passive); pic && w && w->loaded()) BlitElement(*w, *pic, *e, 0, 0);
    }
}

void SceneModule::SetzeVolumeSlider(Long index) {
    SkinElement* e = element(index);
    if (!e) return;
    const double v = kit::vbInt((static_cast<double>(e->max) - e->min) * ctx_.Pegelwert + e->min);
    Long value = 0;
    if (kit::roundToLong(v, value).isFailed()) return;
    e->startwert = value;
    const std::string name = e->name;
    values().SetzeReglerZeiger(index);
    if (std::shared_ptr<SceneWindow> w = AktuelleForm) PaintElement(*w, name, 0, 0);
}

}  // namespace yx::scenes
