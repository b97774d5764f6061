#include "app/main/library_binding.h"

#include "app/main/mix_commands_binding.h"
#include "app/song/ui/mix_commands.h"

#include "app/main/song_tables.h"
#include "app/song/archives.h"
#include "app/song/library_state.h"
#include "app/song/library_table.h"
#include "app/song/mix_file.h"
#include "app/song/song_model.h"
#include "platform/kit/number_text.h"
#include "platform/kit/required.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"
#include "outside/zul32cl1/zul32cl1.h"
#include "platform/gui/draw/gdi.h"
#include "app/song/ui/sample_list.h"

namespace yx::app {

namespace {

// The data folder when the library state file names none; the first start makes it.
constexpr std::string_view kDefaultDataFolder = "c:\\d_yaxo3\\";

class SongLibrary : public ui::LibraryServices {
  public:
    SongLibrary(ui::StartContext& k, SongTables& tables, LibrarySampleList& sampleList, ArrangerWiring& arranger,
                std::function<int32_t(intptr_t)> vbCallBack, MixCommandsBinding* mixes)
        : k_(k), tables_(tables), sampleList_(sampleList), arranger_(arranger), vbCallBack_(std::move(vbCallBack)), mixes_(mixes) {
        kit::requireHook(vbCallBack_, "libraryBinding", "vbCallBack");
    }

    std::string DatenPfadSetzen() override {
        std::string dataFolder(kDefaultDataFolder);
        song::SongContext& ctx = ctxRef();
        const std::string stateFile = song::StateFilePath(ctx);
        if (sys::fileExists(stateFile)) {
            const auto e = song::FirstEntries(stateFile, 2);
            // The data folder is taken only where the path service can map it.
            if (!e.empty() && !e[0].empty()) {
                if (sys::toNative(e[0]))
                    dataFolder = e[0];
                else
                    sys::debugLog("library: the data folder " + e[0] + " of the state file cannot be mapped; keeping " +
                                  dataFolder);
            }
            if (e.size() > 1) {
                std::string mix = e[1];
                if (mix.size() > 3) mix[2] = '\\';
                ctx.LibHeader.LetzterMix = mix;
            }
            song::KitStempelLesen(ctx, stateFile);
        }
        ctx.LibHeader.DatenOrdner = dataFolder;
        // The first start makes the data folder: the engine works in it and the file
        // explorer of the Disk group shows it.
        if (!sys::folderExists(dataFolder) && !sys::createFolderTree(dataFolder))
            sys::debugLog("library: the data folder " + dataFolder + " could not be made");
        return dataFolder;
    }

    // ---- the library steps of the start ----
    // The first group page, in import order, from its top, nothing selected.
    void resetSampleList() override {
        song::ui::SampleList& l = list();
        l.currentPage = 0;
        l.SortierModus = 1;
        l.ErsteZeile = l.ZielZeile = 0;
        l.SampleAuswahlLeeren();
    }
    void SpurenLeeren() override {
        ctxRef().SpurenLeeren();
    }
    void SampleBereicheSetzen() override {
        ctxRef().SampleBereicheSetzen();
    }
    void LoadZULs(const std::string& modus) override {
        song::SongContext& ctx = ctxRef();
        ctx.LibHeader.Einstellungen = k_.parameterStores.Einstellungen.text();
        const song::LoadResult r = song::LoadZULs(ctx, modus);
        if (r.status != song::LoadStatus::Complete)
            sys::debugLog("library: start-up load " + std::string(r.status == song::LoadStatus::Damaged ? "stopped early" : "found no file"));
        k_.parameterStores.Einstellungen.setText(ctx.LibHeader.Einstellungen);
    }
    void SampleListeAufbauen(int n) override {
        list().SampleListeAufbauen(static_cast<int16_t>(n));
    }
    void sorting(int modus) override {
        list().sorting(static_cast<int16_t>(modus));
    }
    void textureSets(const std::vector<int32_t>& sets) override {
        if (sets.size() != 3) return;
        list().setTextureSets({sets[0], sets[1], sets[2]});
    }
    void widthsFromBars() override {
        song::SongContext& ctx = ctxRef();
        song::RecomputeWidths(ctx, ctx.TaktBreite);
    }
    void ArchiveOeffnen(const std::string& removed, const std::string& local) override {
        song::ArchiveOeffnen(ctxRef(), removed, local);
    }
    std::string lastMixItem() override {
        song::SongContext& ctx = ctxRef();
        const std::string stateFile = song::StateFilePath(ctx);
        if (!sys::fileExists(stateFile)) return {};
        const auto e = song::FirstEntries(stateFile, 2);
        return e.size() > 1 ? e[1] : std::string();
    }
    void currentMix(const std::string& mix, const std::string& folder) override {
        ctxRef().LibHeader.LetzterMix = mix;
        mix_ = mix;
        mixFolder_ = folder;
    }
    // MixLaden("start"): the mix commands' loader; without them (the library's own tests)
    // the mix read into the song context, its name in "Mix", the mix unchanged.
    void MixLaden(const std::string& wie) override {
        if (mix_.empty()) return;
        if (mixes_) {
            if (!mixes_->loadStartMix(mix_)) sys::debugLog("start: the start mix " + mix_ + " was not loaded");
            return;
        }
        song::SongContext& ctx = ctxRef();
        const song::ReadResult r = song::MixDateiLesen(ctx, mix_, mixFolder_);
        if (r.status != song::ReadStatus::Complete) sys::debugLog("start: the start mix " + mix_ + " did not read completely");
        ctx.MixGeaendert = false;
        const size_t cut = mix_.rfind('\\');
        k_.pages->Textanzeige("Mix", kit::ucase(cut == std::string::npos ? mix_ : mix_.substr(cut + 1)), 0);
    }
    // The kept song goes through the writer every save uses (an exclusively created sibling
    // renamed over the target); its samples stay where they are, in the library the same
    // shut-down saves. The song's own name and change mark are left alone.
    bool keepSong(const std::string& path) override {
        return song::MixDateiSchreiben(ctxRef(), path, 0);
    }
    // Loaded as the user loads a mix; the song is not the kept file: it gets no name, so a
    // save asks for one, and it stays marked changed.
    bool openKeptSong(const std::string& path) override {
        // Optional: the library's own tests build it without the mix commands (see MixLaden).
        song::ui::MixCommands* c = mixes_ ? &mixes_->commands() : nullptr;
        song::SongContext& ctx = ctxRef();
        if (c) {
            if (!c->loadFile(path)) return false;
            c->forgetName();
        } else {
            const song::ReadStatus r = song::MixDateiLesen(ctx, path, sys::folderOf(path)).status;
            if (r == song::ReadStatus::Refused || r == song::ReadStatus::Missing) return false;
            ctx.currentMixFile.clear();
        }
        ctx.MixGeaendert = true;
        return true;
    }
    void setLibraryState(int32_t n, int16_t v) override {
        song::Bibliothek& library = ctxRef().library;
        if (library.valid(n)) library.setLibraryState(n, v);
    }
    int16_t* libraryStateAddress(int32_t n) override {
        song::Bibliothek& library = ctxRef().library;
        return library.valid(n) ? library.libraryStateAddress(n) : nullptr;
    }
    void VB_CallBack(void (*callback)(const char*)) override {
        vbCallBack_(reinterpret_cast<intptr_t>(callback));
    }

    void HPositionBegrenzen() override { arranger_.HPositionBegrenzen(); }

    void ArchiveSchliessen() override {
        song::ArchiveSchliessen(ctxRef());
    }

    // ---- the drawing library ----
    int32_t GFX_AnimationSwapInit(int32_t w, int32_t h) override { return ::GFX_AnimationSwapInit(w, h); }
    int32_t GFX_SampleInit(int32_t h, int32_t width, int32_t x, int32_t y, int32_t wert6, const std::string& font,
                           int32_t size) override {
        tileDc_ = ::GFX_SampleInit(h, width, x, y, wert6, font.c_str(), size);
        sampleList_.setTileContext(tileDc_);
        return tileDc_;
    }
    void sampleTextColour(uint32_t colour) override {
        if (tileDc_) gdi::setTextColor(tileDc_, colour);
        sampleList_.tileLooksChanged();
    }
    int32_t GFX_SampleAddTexturePair(const std::string& texture, const std::string& secondTexture, const std::string& palette,
                                     int32_t n, int32_t a, int32_t period) override {
        const std::string& second = secondTexture;
        sampleList_.tileLooksChanged();
        return ::GFX_SampleAddTexturePair(texture.c_str(), second.c_str(), palette.c_str(), n, a, period);
    }
    int32_t GFX_VolBarInit(int32_t x, int32_t y, int32_t w, int32_t h) override { return ::GFX_VolBarInit(x, y, w, h); }
    void GFX_SampleClose() override {
        sampleList_.setTileContext(0);
        ::GFX_SampleClose();
    }
    void GFX_VolBarClose() override { ::GFX_VolBarClose(); }

    void BibliothekSpeichern(const std::string& path) override {
        song::SongContext& ctx = ctxRef();
        ctx.LibHeader.Einstellungen = k_.parameterStores.Einstellungen.text();
        if (const kit::Status s = song::BibliothekSpeichern(ctx, path); !s)
            sys::debugLog("shut-down: " + std::string(s.reason()));
    }

  private:
    song::ui::SampleList& list() { return sampleList_.list(); }
    // The song, with the folders of the configuration (which the start may have changed).
    song::SongContext& ctxRef() {
        song::SongContext& ctx = tables_.context();
        ctx.WindowsOrdner = k_.config.WindowsOrdner;
        ctx.YaxoOrdner = k_.config.YaxoOrdner;
        return ctx;
    }

    ui::StartContext& k_;
    SongTables& tables_;
    LibrarySampleList& sampleList_;
    ArrangerWiring& arranger_;
    std::function<int32_t(intptr_t)> vbCallBack_;
    std::string mix_, mixFolder_;
    MixCommandsBinding* mixes_;
    int32_t tileDc_ = 0;

  public:
    // The data folder becomes the folder the open and save dialogs start in (drive is its
    // first three characters; the folder alone names both). The default one, which the
    // program makes itself and which holds no songs, is left out: the dialogs then start in
    // the start mix's folder, where the songs are.
    void rememberFolders(const std::string& drive, const std::string& folder) override {
        // Optional: the library's own tests build it without the mix commands (see MixLaden).
        song::ui::MixCommands* c = mixes_ ? &mixes_->commands() : nullptr;
        if (!c || kit::equalText(folder, kDefaultDataFolder)) return;
        c->LetzterMixOrdner = c->SpeicherOrdner = folder.empty() ? drive : folder;
    }
    // The start page (2) puts the view at the song's start with the first track on top and
    // the song unchanged; after the start mix (1) the first track is on top again.
    void resetArrangerPositions(int which) override {
        arranger_.resetPositions(which == kStartPagePositions);
        if (which == kStartPagePositions) {
            ctxRef().MixGeaendert = false;
        }
    }

  private:
    static constexpr int kStartPagePositions = 2;
};

}  // namespace

std::unique_ptr<ui::LibraryServices> libraryBinding(ui::StartContext& k, SongTables& tables,
                                                    LibrarySampleList& sampleList, ArrangerWiring& arranger,
                                                    std::function<int32_t(intptr_t)> vbCallBack,
                                                    MixCommandsBinding* mixes) {
    return std::make_unique<SongLibrary>(k, tables, sampleList, arranger, std::move(vbCallBack), mixes);
}

}  // namespace yx::app
