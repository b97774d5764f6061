// Button states and the rollover cross-fade: one fade step blends the normal picture and
// the rollover picture of an element into the target copy of its rollover picture through
// the picture cross-fade library, and shows the result.
#include <cmath>

#include "modules/scenes/scene_module.h"
#include "platform/kit/text.h"
#include "utils/fader/fader.h"

namespace yx::scenes {

// ---- the linked fader library ----

void FadeLibrary::SetDimensions(int32_t width, int32_t height) { ::SetDimensions(width, height); }
// Each FadeLibrary member forwards its arguments unchanged to the linked fader library's global
// function of the same name. The calls carry no handle, so what the earlier calls set stays with
// the library for the later ones; FadeButton calls them as SetDimensions, the three pictures,
// Begin, SetParam, Blend, End.
void FadeLibrary::SetSource0(const uint8_t* bits, int32_t stride, int32_t x, int32_t y) { ::SetSource0(bits, stride, x, y); }
void FadeLibrary::SetSource1(const uint8_t* bits, int32_t stride, int32_t x, int32_t y) { ::SetSource1(bits, stride, x, y); }
void FadeLibrary::SetDestination(uint8_t* bits, int32_t stride, int32_t x, int32_t y) { ::SetDestination(bits, stride, x, y); }
void FadeLibrary::Begin() { ::Begin(); }
void FadeLibrary::SetParam(const char* name, int32_t value) { ::SetParam(name, value); }
void FadeLibrary::Blend(float t) { ::Blend(t); }
void FadeLibrary::End() { ::End(); }

FadeLibrary& linkedFade() {
    // A function-local static, built on the first call and shared by every later caller.
    static FadeLibrary linked;
    return linked;
}

// ---- states ----

void SceneModule::SetButtonState(SceneWindow& window, const std::string& elementName, const std::string& state) {
    // An unknown name, or an index that no longer yields an element, changes nothing and paints
    // nothing.
    const Long* i = store().ButtonCollection.item(elementName);
    SkinElement* e = i ? element(*i) : nullptr;
    if (!e) return;
    e->state = state;
    PaintElement(window, elementName, 0, 0);
}

void SceneModule::SetButtonState(ModuleContext& ctx, const std::string& name, const std::string& state) {
    // With a loaded current form the state is set and painted at once; without one it goes to
    // module::storeButtonState with the name and state.
    if (std::shared_ptr<SceneWindow> w = AktuelleForm; w && w->loaded())
        SetButtonState(*w, name, state);
    else
        module::storeButtonState(ctx, name, state);
}

// ---- the fade ----

namespace {
// True when the w x h rectangle at the picture's place lies inside its loaded 24-bit picture.
bool fadeable(const SkinBitmap* p, Long w, Long h) {
    // Any missing picture part, or an empty or negative rectangle, fails here before the surface
    // is looked at.
    if (!p || p->loaded == 0 || p->pixels == 0 || p->handle == 0 || w <= 0 || h <= 0) return false;
    gdi::SurfacePtr s = gdi::dcSurface(static_cast<gdi::HDC>(p->handle));
    // The fader gets only pixels and rowbytes, so the device context's surface must be exactly
    // that memory with that stride, 24 bits and top-down; otherwise the blend would address other
    // rows than those shown.
    if (!s || s->bitCount != 24 || !s->topDown || reinterpret_cast<std::intptr_t>(s->bits) != p->pixels ||
        static_cast<Long>(s->stride) != p->rowbytes)
        return false;
    // The sums are widened to 64 bits so that left plus width cannot overflow. For example, left
    // 10 and width 40 on a surface 50 wide fits, because 50 <= 50.
    return p->left >= 0 && p->top >= 0 && static_cast<int64_t>(p->left) + w <= s->width &&
           static_cast<int64_t>(p->top) + h <= s->height;
}
}  // namespace

// The result of remove is ignored, so a name that is no longer in the fade list is no error.
void SceneModule::endFade(Long index, const std::string& name) {
    (void)FadeListe.remove(name);
    SkinElement* e = element(index);
    if (!e) return;
    // A fade ends in the state it came from.
    if (kit::equalText(e->state, "activerollover"))
        e->state = "active";
    else if (kit::inStr(e->state, "rollover", kit::Compare::Text) > 0)
        e->state = "passive";
    // The repaint uses the state just set, so the element shows its plain picture again.
    if (std::shared_ptr<SceneWindow> w = AktuelleForm) PaintElement(*w, name, 0, 0);
}

void SceneModule::FadeButton(Long index) {
    SkinElement* e = element(index);
    if (!e) return;
    // A plain active or passive state means that no rollover is running, so there is nothing to
    // fade.
    if (kit::equalText(e->state, "active") || kit::equalText(e->state, "passive")) return;
    // While the pointer is still inside the element, fadestart is reset on each call, so the fade
    // counts only from the moment the pointer leaves.
    if (e->left < LetzteMausX && LetzteMausX < static_cast<double>(e->left) + e->width && e->top < LetzteMausY &&
        LetzteMausY < static_cast<double>(e->top) + e->height) {
        e->fadestart = now();
        return;
    }
    const std::string name = e->name;
    const int64_t elapsed = static_cast<int64_t>(now()) - e->fadestart;
    // k falls by 2 for each unit of now(). With elapsed 250, k is 500 and nothing is drawn yet;
    // with elapsed 300, k is 400 and t is 0.4; with elapsed 501, k is -2 and the fade ends.
    const int64_t k = 1000 - 2 * elapsed;
    if (k < 0) {
        endFade(index, name);
        return;
    }
    if (k >= 500) return;
    const float t = static_cast<float>(k) / 1000.0f;
    // Any state other than the two rollover states leaves all three pictures null, so fadeable
    // fails and the fade ends.
    const SkinBitmap *s0 = nullptr, *s1 = nullptr;
    SkinBitmap* dst = nullptr;
    if (kit::equalText(e->state, "passiverollover")) {
        s0 = sourcePicture(e->passive);
        s1 = sourcePicture(e->passiverollover);
        dst = targetPicture(e->passiverollover);
    } else if (kit::equalText(e->state, "activerollover")) {
        s0 = sourcePicture(e->active);
        s1 = sourcePicture(e->activerollover);
        dst = targetPicture(e->activerollover);
    }
    // A step without its three pictures writes nothing and ends the fade.
    if (!fadeable(s0, e->width, e->height) || !fadeable(s1, e->width, e->height) || !fadeable(dst, e->width, e->height)) {
        endFade(index, name);
        return;
    }
    FadeLibrary& f = fade_;
    f.SetDimensions(e->width, e->height);
    f.SetSource0(reinterpret_cast<const uint8_t*>(s0->pixels), s0->rowbytes, s0->left, s0->top);
    f.SetSource1(reinterpret_cast<const uint8_t*>(s1->pixels), s1->rowbytes, s1->left, s1->top);
    f.SetDestination(reinterpret_cast<uint8_t*>(dst->pixels), dst->rowbytes, dst->left, dst->top);
    f.Begin();
    f.SetParam("Mode", 16);
    f.Blend(t);
    f.End();
    // The blended target copy is what gets shown, not either source picture.
    if (std::shared_ptr<SceneWindow> w = AktuelleForm) BlitElement(*w, *dst, *e, 0, 0);
}

}  // namespace yx::scenes
