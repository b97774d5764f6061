#include "app/main/song_tables.h"

#include "app/song/mix_file.h"
#include "app/song/song_model.h"

namespace yx::app {

SongTables::SongTables(playback::ParameterStore* mixStore, const core::Edition& ed) : mixStore_(mixStore) {
    makeContext(ed);
}
SongTables::~SongTables() = default;

namespace {

// The song's view of store B: the mix reader resets and fills it, the mix writer saves its
// text, and playback reads and sets the same entries through ParameterStores.
class SharedMixStore final : public song::MixParameterStore {
  public:
    explicit SharedMixStore(playback::ParameterStore& store) : store_(store) {}
    std::string wholeText() const override { return store_.text(); }
    void setWholeText(std::string text) override { store_.setText(std::move(text)); }
    void SetMixParameter(std::string_view key, std::string_view value) override { store_.Set(key, value); }

  private:
    playback::ParameterStore& store_;
};

}  // namespace

// The song model keeps its change flags as the Integer words its file code shares (-1 set).
void SongTables::create(const core::Edition& ed) {
    // The parts of the program hold the context: tables made for this edition stay.
    if (ctx_->ed().Kind != ed.Kind) makeContext(ed);  // the constructor made one
    ctx_->makeTables();
}
void SongTables::makeContext(const core::Edition& ed) {
    ctx_ = std::make_shared<song::SongContext>(ed, mixStore_ ? std::make_shared<SharedMixStore>(*mixStore_) : nullptr,
                                               song::TablesMade::OnRequest);
}
bool SongTables::mixChanged() {
    return ctx_->MixGeaendert;
}
bool SongTables::drumTrackChanged() {
    return ctx_->DrumSpurGeaendert;
}
bool SongTables::libraryChanged() {
    return ctx_->BibliothekGeaendert;
}
void SongTables::markMixChanged() { ctx_->MixGeaendert = true; }
void SongTables::markDrumTrackChanged() { ctx_->DrumSpurGeaendert = true; }
void SongTables::markLibraryChanged() { ctx_->BibliothekGeaendert = true; }
std::vector<uint8_t> SongTables::mixBytes() {
    song::StoreSink sink;
    if (!song::writeMixTo(*ctx_, sink, 0)) return {};
    return std::move(sink.dataBytes);
}
std::string SongTables::mixFile() { return ctx_->currentMixFile; }
std::string SongTables::padTempPath(int pad) {
    if (pad < 0 || pad >= static_cast<int>(ctx_->PadTabelle.size())) return {};
    return ctx_->PadTabelle[static_cast<size_t>(pad)].RenderPath;
}
void SongTables::setTempFolder(const std::string& folder) {
    ctx_->TempPfadSetzen(folder);
}
void SongTables::mixStart(int32_t tempo, int32_t lastTrack) {
    ctx_->Header.Tempo = tempo;
    for (int32_t t = 0; t <= lastTrack; ++t) {
        const auto i = static_cast<size_t>(t);
        if (i < ctx_->Header.Pan.size()) ctx_->Header.Pan[i] = 128;
        if (i < ctx_->Header.Lautstaerke.size()) ctx_->Header.Lautstaerke[i] = 20000;
    }
}

}  // namespace yx::app
