#include "app/main/library_binding.h"

#ifdef YX_WITH_SONG
#include "app/main/song_tables.h"
#include "app/song/archives.h"
#include "app/song/library_state.h"
#include "app/song/library_table.h"
#include "app/song/mix_file.h"
#include "app/song/song_model.h"
#include "platform/kit/number_text.h"
#include "platform/sys/files.h"
#include "platform/sys/log.h"
#include "platform/sys/paths.h"
#endif
#ifdef YX_WITH_ZUL32CL1
#include "outside/zul32cl1/zul32cl1.h"
#endif

namespace yx::app {

#ifdef YX_WITH_SONG
namespace {

class LibraryBinding : public ui::LibraryServices {
  public:
    LibraryBinding(ui::StartContext& k, SongTables& tables) : k_(k), tables_(tables) {}

    std::string DatenPfadSetzen() override {
        std::string dataFolder = "c:\\d_yaxo3\\";
        song::SongContext* ctx = ctxRef();
        if (!ctx) return dataFolder;
        const std::string zustand = song::StateFilePath(*ctx);
        if (sys::fileExists(zustand)) {
            const auto e = song::FirstEntries(zustand, 2);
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
                ctx->LibHeader.LetzterMix = mix;
            }
            song::KitStempelLesen(*ctx, zustand);
        }
        ctx->LibHeader.DatenOrdner = dataFolder;
        return dataFolder;
    }

    void StartBibliothek(const std::string& modus) override {
        song::SongContext* ctx = ctxRef();
        if (!ctx) return;
        ctx->SpurenLeeren();
        ctx->SampleBereicheSetzen();
        ctx->LibHeader.Einstellungen = k_.parameterStores.Einstellungen.text();
        const song::LoadResult r = song::LoadZULs(*ctx, modus);
        if (r.status != song::LoadStatus::Complete)
            sys::debugLog("library: start-up load " + std::string(r.status == song::LoadStatus::Damaged ? "stopped early" : "found no file"));
        k_.parameterStores.Einstellungen.setText(ctx->LibHeader.Einstellungen);
        // The start counter; setting it marks the library changed, so every run saves.
        const double starts = kit::val(k_.parameterStores.GetEinstellung("sts"));
        k_.parameterStores.SetEinstellung("sts", std::to_string(static_cast<int64_t>(starts) + 1));
        song::RecomputeWidths(*ctx, ctx->TaktBreite);
        const ui::ArchivePaths pathSet = ui::ArchivePathsOf(k_.config);
        song::ArchiveOeffnen(*ctx, pathSet.removed, pathSet.localTime);
        ctx->SampleBereicheSetzen();
    }

    // The start page until the first activation's own start page and start mix land: the
    // arranger page, the start mix (the state file's last mix, else the install root's
    // demo mix of text slot 78) read into the song context, then the start is done.
    void startDone() override {
        k_.seiten->SzeneAktivieren("Hauptbild", 0);
        if (song::SongContext* ctx = ctxRef()) {
            std::string mix = ctx->LibHeader.LetzterMix;
            if (mix.size() <= 3 || !sys::fileExists(mix)) mix = k_.config.InstallWurzel + k_.texts->textSlot(78);
            const size_t cut = mix.rfind('\\');
            const song::ReadResult r =
                song::MixDateiLesen(*ctx, mix, cut == std::string::npos ? std::string() : mix.substr(0, cut + 1));
            if (r.status != song::ReadStatus::Complete) sys::debugLog("start: the start mix " + mix + " did not read completely");
        }
        k_.seiten->BlendFertig();
        k_.startup.StartFertig = true;
    }

    void ArchiveSchliessen() override {
        if (song::SongContext* ctx = ctxRef()) song::ArchiveSchliessen(*ctx);
    }

#ifdef YX_WITH_ZUL32CL1
    void GFX_SampleClose() override { ::GFX_SampleClose(); }
    void GFX_VolBarClose() override { ::GFX_VolBarClose(); }
#endif

    void BibliothekSpeichern(const std::string& pfad) override {
        song::SongContext* ctx = ctxRef();
        if (!ctx) return;
        ctx->LibHeader.Einstellungen = k_.parameterStores.Einstellungen.text();
        if (const kit::Status s = song::BibliothekSpeichern(*ctx, pfad); !s)
            sys::debugLog("shut-down: " + std::string(s.reason()));
    }

  private:
    song::SongContext* ctxRef() {
        song::SongContext* ctx = tables_.context();
        if (ctx) {
            ctx->WindowsOrdner = k_.config.WindowsOrdner;
            ctx->YaxoOrdner = k_.config.YaxoOrdner;
        }
        return ctx;
    }

    ui::StartContext& k_;
    SongTables& tables_;
};

}  // namespace

std::unique_ptr<ui::LibraryServices> libraryBinding(ui::StartContext& k, SongTables& tables) {
    return std::make_unique<LibraryBinding>(k, tables);
}
#else
std::unique_ptr<ui::LibraryServices> libraryBinding(ui::StartContext&, SongTables&) {
    return std::make_unique<ui::LibraryServices>();
}
#endif

}  // namespace yx::app
