// Scene management: loading the skin, the scene sizes the host is told, starting, showing
// and ending a scene, and the scene window's geometry.
#include "modules/scenes/scene_module.h"
#include "modules/skin/procedure_trace.h"
#include "platform/kit/numbers.h"
#include "platform/sys/clock.h"
#include "platform/sys/files.h"

namespace yx::scenes {

using skin::ProcedureTrace;

SceneModule::SceneModule(ModuleContext& ctx, FadeLibrary& fade, SceneParts& parts)
    : ctx_(ctx), fade_(fade), parts_(parts) {}

void SceneModule::messageBox(ModuleContext& ctx, const std::string& text) {
    gui::messageBox(0, text, ctx.title, gui::MB_OK);
}

int16_t SceneModule::keyState(int virtualKey) { return gui::getAsyncKeyState(virtualKey); }

SceneModule::~SceneModule() {
    // Windows go first: their procedures point back here.
    closeSpecialWindows();
    sharedSpecial_.clear();
    // The scene window is there only while a scene is shown.
    if (AktuelleForm) AktuelleForm->unload();
    for (long i = 1; i <= FensterListe.count(); ++i)
        if (auto* f = FensterListe.item(i); f && *f && (*f)->AForm) (*f)->AForm->unload();
    for (auto& [key, font] : fonts_) gdi::deleteObject(font);
}

// ---- helpers ----

SkinElement* SceneModule::element(Long index) {
    auto& t = store().Buttons;
    if (index < 1 || static_cast<std::size_t>(index) >= t.size()) return nullptr;
    return &t[static_cast<std::size_t>(index)];
}

const SkinBitmap* SceneModule::sourcePicture(const std::string& name) const {
    const auto& s = ctx_.store;
    const Long* i = s.BitmapCollection.item(name);
    if (!i || *i < 1 || static_cast<std::size_t>(*i) >= s.Bitmaps.size()) return nullptr;
    return &s.Bitmaps[static_cast<std::size_t>(*i)];
}

SkinBitmap* SceneModule::sourcePictureMutable(const std::string& name) {
    return const_cast<SkinBitmap*>(sourcePicture(name));
}

SkinBitmap* SceneModule::targetPicture(const std::string& name) {
    auto& s = store();
    const Long* i = s.TargetCollection.item(name);
    if (!i || *i < 1 || static_cast<std::size_t>(*i) >= s.TargetBitmaps.size()) return nullptr;
    return &s.TargetBitmaps[static_cast<std::size_t>(*i)];
}

Long SceneModule::now() const { return static_cast<Long>(sys::tickCount()); }

Long SceneModule::convertedSize(Long v) const {
    Long out = v;
    if (skin::scaleSkinValue(ctx_.store.SkinEinheit, out).isFailed()) return 0;
    return out;
}

// ---- loading ----

void SceneModule::LadeSkin(ModuleContext& ctx, const std::string& skinordner) {
    const ProcedureTrace trace("LadeSkin");
    LadeApplikation(skinordner);
    store().ReadDBTexte();
    fitted_.clear();
    tellLinkedFiles(ctx);
}

void SceneModule::LadeApplikation(const std::string& skinPath) {
    const ProcedureTrace trace("LadeApplikation");
    store().LadeApplikation(skinPath);
}

// ---- sizes ----

Long SceneModule::SzenenBreite(ModuleContext&, const std::string& szene) {
    const Long i = store().SzenenIndex(szene);
    return i > 0 && static_cast<std::size_t>(i) < store().Szenen.size() ? convertedSize(store().Szenen[static_cast<std::size_t>(i)].width) : 0;
}

Long SceneModule::SzenenHoehe(ModuleContext&, const std::string& szene) {
    const Long i = store().SzenenIndex(szene);
    return i > 0 && static_cast<std::size_t>(i) < store().Szenen.size() ? convertedSize(store().Szenen[static_cast<std::size_t>(i)].height) : 0;
}

// ---- start, show, end ----

void SceneModule::StarteSzenen(ModuleContext& ctx, const std::string& szene) {
    const ProcedureTrace trace("StarteSzenen");
    const Long index = store().SzenenIndex(szene);
    const std::string title = store().SkinApp[1].title;
    (void)FensterListe.add(std::make_shared<SceneForm>(), title);
    (void)FensterListe.add(std::make_shared<SceneForm>(), "ToolFenster");
    std::shared_ptr<SceneForm>* slot = FensterListe.item(title);
    if (!slot || !*slot) return;
    std::shared_ptr<SceneForm> form = *slot;
    if (form->AForm) form->AForm->unload();  // a second start replaces the window
    form->AForm = std::make_shared<SceneWindow>(*this);
    SzenenFensterHwnd = form->AForm->load();
    // Starten: the window's tag and caption are the application title.
    form->AForm->tag = title;
    gui::setCaption(form->AForm->hwnd(), title);
    const skin::SkinApplikation& app = store().SkinApp[1];
    form->AForm->SetQuicktipForeColor(app.quicktipforecolor);
    form->AForm->SetQuicktipBackColor(app.quicktipbackcolor);
    form->AForm->SetQuicktipFont(app.quicktipfont.empty() ? form->AForm->tipFont : app.quicktipfont);
    if (app.quicktipfontsize > 0) form->AForm->SetQuicktipFontSize(app.quicktipfontsize);
    gui::setPersistent(form->AForm->hwnd(), true);
    if (index > 0 && static_cast<std::size_t>(index) < store().Szenen.size()) store().Szenen[static_cast<std::size_t>(index)].started = 1;
    Zeigen(*form, szene);
    tellLinkedFiles(ctx);
}

void SceneModule::Zeigen(SceneForm& form, const std::string& szene) {
    const ProcedureTrace trace("Zeigen");
    const Long index = store().SzenenIndex(szene);
    if (!form.AForm) return;
    form.AForm->load();
    AktuelleForm = form.AForm;
    if (!form.loaded) {
        form.loaded = true;
        store().ReadXmlFile();
    }
    store().FillUpBitmapColl();
    const std::string name = index > 0 ? store().Szenen[static_cast<std::size_t>(index)].name : std::string();
    store().LoadAllBitmaps(name, store().Bitmaps);
    store().LoadAllTargetBitmaps(name, store().TargetBitmaps);
    std::shared_ptr<SceneWindow> keep = form.AForm;
    ZeichneSzene(*keep, index);
}

void SceneModule::ZeichneSzene(SceneWindow& window, Long szene) {
    const ProcedureTrace trace("ZeichneSzene");
    skin::SkinSzene none;
    skin::SkinSzene& s = szene > 0 && static_cast<std::size_t>(szene) < store().Szenen.size()
                             ? store().Szenen[static_cast<std::size_t>(szene)]
                             : none;
    // Sized and placed from the converted values, the size the host was told.
    gui::moveWindow(window.hwnd(), convertedSize(s.left), convertedSize(s.top), convertedSize(s.width),
                    convertedSize(s.height), false);
    if (!s.mask.empty() && sys::fileExists(s.mask))
        SetzeFensterMaske(window.hwnd(), s.mask, convertedSize(s.width), convertedSize(s.height));
    s.started = 1;
    shownScene = szene;
    ZeichneSzenenElemente(window, szene);
}

namespace {

// The skin's text for a scene's settings that could not be saved; a skin without it gets the
// English text, so the failure is never silent.
constexpr const char* kSettingsNotSavedKey = "M_SETTINGS_NOT_SAVED";
constexpr const char* kSettingsNotSavedEnglish =
    "The settings of this tool could not be saved: its skin folder is reached through a link or cannot be "
    "written. The file was left as it was:";

std::string settingsNotSavedText(const skin::SkinStore& store, const std::string& ini) {
    const std::string* text = store.Texte.item(kSettingsNotSavedKey);
    return (text ? *text : std::string(kSettingsNotSavedEnglish)) + "\r\n" + ini;
}

// The skin's text for files of the skin left unused because each is a symbolic link.
constexpr const char* kLinkedFileKey = "M_SKIN_FILE_IS_A_LINK";
constexpr const char* kLinkedFileEnglish =
    "A file of this skin was not used because it is a symbolic link, which may lead outside the skin's "
    "folder. The skin goes on without it:";

}  // namespace

void SceneModule::tellLinkedFiles(ModuleContext& ctx) {
    const std::vector<std::string> files = store().takeLinkedFiles();
    if (files.empty()) return;
    const std::string* text = store().Texte.item(kLinkedFileKey);
    std::string message = text ? *text : std::string(kLinkedFileEnglish);
    for (const std::string& f : files) message += "\r\n" + f;
    ctx.hooks().messageBox(ctx, message);
}

void SceneModule::BeendeSzenen(ModuleContext& ctx, const std::string& szene) {
    const ProcedureTrace trace("BeendeSzenen");
    const Long index = store().SzenenIndex(szene);
    const bool known = index > 0 && static_cast<std::size_t>(index) < store().Szenen.size();
    const std::string name = known ? store().Szenen[static_cast<std::size_t>(index)].name : std::string();
    if (known) {
        const std::string& ini = store().Szenen[static_cast<std::size_t>(index)].inifile;
        // A refused save (the skin's folder reached through a link, a read-only folder) left
        // the old file as it was; the user learns the settings were not kept.
        if (!store().WriteIniFile(ini)) ctx.hooks().messageBox(ctx, settingsNotSavedText(store(), ini));
    }
    store().UnLoadBitmaps(name, store().Bitmaps);
    // The scene form's unload frees the scene's target copies too.
    store().UnLoadAllBitmaps(name, store().TargetBitmaps);
    if (known) store().Szenen[static_cast<std::size_t>(index)].started = 0;
    if (AktuelleForm && AktuelleForm->loaded()) gui::showWindow(AktuelleForm->hwnd(), gui::SW_HIDE);
    closeSpecialWindows();
    // The scene window is there only while a scene is shown.
    if (AktuelleForm) AktuelleForm->unload();
    AktuelleForm.reset();
    const std::string title = store().SkinApp[1].title;
    if (auto* form = FensterListe.item(title); form && *form && (*form)->AForm) {
        (*form)->AForm->unload();
        (*form)->AForm.reset();
    }
    if (store().KeyExists(FensterListe, title)) (void)FensterListe.remove(title);
    if (store().KeyExists(FensterListe, "ToolFenster")) (void)FensterListe.remove("ToolFenster");
    // Nothing of the ended scene moves on by itself.
    SliderListe.clear();
    ScrollerListe.clear();
    MatrixListe.clear();
    FadeListe.clear();
    springBacks.clear();
    QuicktipSichtbar = false;
    QuicktipElement = 0;
    LetztesRolloverElement = 0;
    shownScene = 0;
}

void SceneModule::closeSpecialWindows() {
    std::vector<std::shared_ptr<SpecialWindow>> closed;
    for (auto& w : SpezialFenster) {
        if (w && std::find(closed.begin(), closed.end(), w) == closed.end()) {
            closed.push_back(w);
            w->close();
        }
        w.reset();
    }
    SpezialFenster.assign(1, nullptr);
    sharedSpecial_.clear();
}

}  // namespace yx::scenes
