#include "app/playback/fakes/fakes.h"

#include <cstring>
#include <thread>

namespace yx::playback::fake {
namespace {
std::string arg(std::string_view name, std::initializer_list<intptr_t> werte) {
    std::string s(name);
    s += '(';
    bool erst = true;
    for (intptr_t w : werte) {
        if (!erst) s += ',';
        s += std::to_string(w);
        erst = false;
    }
    return s + ')';
}
}  // namespace

void Engine::rec(std::string z) {
    std::lock_guard<std::mutex> l(m_);
    if (a_) a_->eintragen(std::move(z));
}

int32_t Engine::APlay(int32_t sampleId, int32_t handle, int32_t, int32_t dataLength, int32_t dataOffset,
                      int16_t* stateWord, char* fileName, int32_t track, int32_t start, int32_t length, int32_t skip,
                      int32_t volume) {
    if (nameSchreiben) nameSchreiben(fileName);
    events.push_back({sampleId, track, start, length, skip, volume, handle, dataLength, dataOffset,
                      std::string(fileName), stateWord ? *stateWord : int16_t(0)});
    rec(arg("APlay", {sampleId, track, start, length, skip, volume}));
    return 0;
}
int32_t Engine::AStart(int32_t limit) {
    rec(arg("AStart", {limit}));
    return 0;
}
int32_t Engine::APos(int32_t limit) {
    aposWerte.push_back(limit);
    return 1;
}
int32_t Engine::AStop() {
    rec("AStop");
    return astopErgebnis;
}
int32_t Engine::RTimer() {
    ++rtimerAufrufe;
    return rtimerStatus;
}
int32_t Engine::DPlayUpdate() {
    rec("DPlayUpdate");
    return 0;
}
int32_t Engine::AGetTime(int32_t) { return agetTime; }
int32_t Engine::AMitte(int32_t track, int32_t pan) {
    rec(arg("AMitte", {track, pan}));
    return 1;
}
int32_t Engine::RWaveParam(int32_t id, int32_t value) {
    rec(arg("RWaveParam", {id, value}));
    return 0;
}
int32_t Engine::ASetPitch(int32_t offset) {
    rec(arg("ASetPitch", {offset}));
    return 0;
}
int32_t Engine::ASetFader(int32_t first, int32_t level) {
    rec(arg("ASetFader", {first, level}));
    return 0;
}
int32_t Engine::ADSoff() {
    rec("ADSoff");
    return 0;
}
int32_t Engine::ARecStop() {
    rec("ARecStop");
    return recStopStatus;
}
intptr_t Engine::REffekt(std::string_view word, intptr_t value) {
    if (word == "GetPlayBuffer") return ringAdresse.load();
    if (word == "GetPlayFertig") return playFertig.load();
    if (word == "GetPlayStatus") return playStatus.load();
    if (word == "GetPlayTime") return playTime;
    if (word == "PlaySimmulation") playStatus.store(0);
    if (word == "SetPlayTime") {
        letzteSpielZeit = value;
        playTime = value;
    }
    if (haeufigeAufzeichnen || (word != "SetPlayTime" && word != "DrumMute"))
        rec("REffekt(" + std::string(word) + "," + std::to_string(value) + ")");
    return 1;
}
int32_t Engine::RDrum(std::string_view word, intptr_t value, int32_t index) {
    rec("RDrum(" + std::string(word) + "," + std::to_string(value) + "," + std::to_string(index) + ")");
    return 1;
}
int32_t Engine::RpDrum(std::string_view word, void*, int32_t) {
    rec("RpDrum(" + std::string(word) + ")");
    return 1;
}

void Endstufe::rec(std::string z) {
    std::lock_guard<std::mutex> l(m_);
    if (a_) a_->eintragen(std::move(z));
}
void Endstufe::SetPlaybackBufferlen(int32_t frames) { rec(arg("SetPlaybackBufferlen", {frames})); }
void Endstufe::PlaybackStart() { rec("PlaybackStart"); }
void Endstufe::PlaybackStop() { rec("PlaybackStop"); }
void Endstufe::SetPlaybackPitch(int32_t permille) {
    pitches.push_back(permille);
    rec(arg("SetPlaybackPitch", {permille}));
}
int32_t Endstufe::GetPlayTime() { return spielZeit.load(); }
void Endstufe::AddPlaybackBuffer(intptr_t address) {
    std::lock_guard<std::mutex> l(m_);
    puffer_.push_back(address);
}
void Endstufe::ExportFileNext(intptr_t, int32_t values) {
    exportWerte.push_back(values);
    rec(arg("ExportFileNext", {values}));
}
void Endstufe::AktualizePeeks() {}
void Endstufe::beiPufferFertig(std::function<void()> handler) {
    std::lock_guard<std::mutex> l(m_);
    handler_ = std::move(handler);
}
void Endstufe::feuernAufWorker(int n) {
    std::function<void()> h;
    {
        std::lock_guard<std::mutex> l(m_);
        h = handler_;
    }
    if (!h) return;
    std::thread t([h, n] {
        for (int i = 0; i < n; ++i) h();
    });
    t.join();
}
std::vector<intptr_t> Endstufe::puffer() const {
    std::lock_guard<std::mutex> l(m_);
    return puffer_;
}

void Visualiser::SetSongInfo(const std::string& baseName) {
    if (a_) a_->eintragen("vis.SetSongInfo(" + baseName + ")");
}
void Visualiser::SetPlayTime(int32_t ms) { zeiten.push_back(ms); }

void SongSeite::StopUndExport(std::string_view mode) {
    rec("StopUndExport(" + std::string(mode) + ")");
    if (beiStop) beiStop(mode);
}
int32_t SongSeite::DateiLaenge(const std::string& path) { return laenge ? laenge(path) : -1; }
int32_t SongSeite::SampleImportieren(const std::string& path, const std::string& name, const std::string& name2,
                                     int16_t gruppe) {
    rec("SampleImportieren(" + path + "," + name + "," + name2 + "," + std::to_string(gruppe) + ")");
    return importErgebnis;
}
int32_t SongSeite::PlatzierungEinfuegen(int32_t track, int32_t tick, int32_t sample) {
    rec(arg("PlatzierungEinfuegen", {track, tick, sample}));
    return einfuegen ? einfuegen(track, tick, sample) : 0;
}
void SongSeite::linkerTaktSetzen(int32_t takt) {
    links = takt;
    rec(arg("linkerTaktSetzen", {takt}));
}
void SongSeite::rotTaktGezeigt(int32_t alt, int32_t neu) { rec(arg("rotTaktGezeigt", {alt, neu})); }

int16_t Oberflaeche::elementZustand(int32_t onr) {
    auto it = elemente.find(onr);
    return it == elemente.end() ? int16_t(0) : it->second;
}
void Oberflaeche::elementSetzen(int32_t onr, int16_t zustand) {
    elemente[onr] = zustand;
    rec(arg("element", {onr, zustand}));
}
void Oberflaeche::Textanzeige(std::string_view feld, std::string_view text) {
    rec("Textanzeige(" + std::string(feld) + "," + std::string(text) + ")");
}
void Oberflaeche::ZeigeVU(int32_t index, double wert) {
    if (vuAufzeichnen) rec("ZeigeVU(" + std::to_string(index) + "," + std::to_string(wert) + ")");
}
int32_t Oberflaeche::MeldungsBox(int textPrompt, int buttons, int textTitel) {
    ++meldungen;
    rec(arg("MeldungsBox", {textPrompt, buttons, textTitel}));
    return 1;
}
void Oberflaeche::sanduhr(bool an) { rec(an ? "sanduhr(an)" : "sanduhr(aus)"); }
void Oberflaeche::schlafen(int32_t ms) {
    if (schlafAufzeichnen) rec(arg("Sleep", {ms}));
}
void Oberflaeche::log(std::string_view zeile) {
    if (logAufzeichnen) rec("log(" + std::string(zeile) + ")");
}
void Oberflaeche::routine(std::string_view name) { rec(std::string(name)); }

}  // namespace yx::playback::fake
