#include "app/main/song_tables.h"

#ifdef YX_WITH_SONG
#include "app/song/song_model.h"
#endif

namespace yx::app {

#ifdef YX_WITH_SONG
namespace {

class SongTables : public ui::TableServices {
  public:
    void create(const core::Edition& ed) override {
        ctx_ = std::make_unique<song::SongContext>(ed);
    }
    int16_t& MixGeaendert() override { return ctx_ ? ctx_->MixGeaendert : TableServices::MixGeaendert(); }
    int16_t& DrumSpurGeaendert() override {
        return ctx_ ? ctx_->DrumSpurGeaendert : TableServices::DrumSpurGeaendert();
    }
    int16_t& BibliothekGeaendert() override {
        return ctx_ ? ctx_->BibliothekGeaendert : TableServices::BibliothekGeaendert();
    }
    std::string padTempPath(int pad) override {
        if (!ctx_ || pad < 0 || pad >= static_cast<int>(ctx_->PadTabelle.size())) return {};
        return ctx_->PadTabelle[static_cast<size_t>(pad)].RenderPath;
    }
    void setTempFolder(const std::string& ordner) override {
        if (ctx_) ctx_->TempPfadSetzen(ordner);
    }
    void mixStart(int32_t tempo, int32_t lastTrack) override {
        if (!ctx_) return;
        ctx_->Header.Tempo = tempo;
        for (int32_t t = 0; t <= lastTrack; ++t) {
            const auto i = static_cast<size_t>(t);
            if (i < ctx_->Header.Pan.size()) ctx_->Header.Pan[i] = 128;
            if (i < ctx_->Header.Lautstaerke.size()) ctx_->Header.Lautstaerke[i] = 20000;
        }
    }

    song::SongContext* ctxRef() { return ctx_.get(); }

  private:
    std::unique_ptr<song::SongContext> ctx_;
};

}  // namespace

std::unique_ptr<ui::TableServices> songTables() {
    return std::make_unique<SongTables>();
}

song::SongContext* songContext(ui::TableServices* t) {
    auto* s = dynamic_cast<SongTables*>(t);
    return s ? s->ctxRef() : nullptr;
}
#else
std::unique_ptr<ui::TableServices> songTables() {
    return std::make_unique<ui::TableServices>();
}

song::SongContext* songContext(ui::TableServices*) {
    return nullptr;
}
#endif

}  // namespace yx::app
