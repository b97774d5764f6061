// A start context on a fresh root with fakes that record every seam call in one ordered
// log. Time comes only from the fake clock; keys and message-box answers are scripted.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/ui/start/kontext.h"
#include "platform/sys/tests/testroot_support.h"

namespace yx::ui::testing {

using playback::CallLog;

class FakeUhr : public UhrDienste {
  public:
    explicit FakeUhr(CallLog& log) : log_(log) {}
    int64_t now() override { return zeit; }
    void pauses(int64_t ms) override {
        if (ms > 0) log_.enter("Sleep(" + std::to_string(ms) + ")");
        zeit += ms;
    }
    int64_t zeit = 0;

  private:
    CallLog& log_;
};

class FakeFenster : public FensterDienste {
  public:
    bool laden() override {
        invocation("FensterLaden");
        if (ladenVersuche > 0) {
            --ladenVersuche;
            return false;
        }
        return true;
    }
    int16_t tasteAsync(int vk) override {
        auto it = tasten.find(vk);
        if (it == tasten.end() || it->second.empty()) return 0;
        int16_t v = it->second.front();
        it->second.pop_front();
        return v;
    }
    void nachrichten() override {
        invocation("Nachrichten");
        ++durchlaeufe;
        if (beiNachrichten) beiNachrichten(durchlaeufe);
    }
    int systemMeldung(const std::string& text, const std::string& titel, uint32_t typ) override {
        invocation("SystemMeldung", text);
        int a = antworten.empty() ? ((typ & 0x100) ? 2 : 4) : antworten.front();
        if (!antworten.empty()) antworten.pop_front();
        if (beiMeldung) beiMeldung();
        return a;
    }
    BildschirmDaten bildschirm() override { return screenRef; }
    void zeiger(Zeiger z) override {
        static const char* const kNamen[] = {"Normal", "Sanduhr", "Radierer", "Unsichtbar"};
        invocation("Zeiger", kNamen[static_cast<int>(z)]);
        zeigerVerlauf.push_back(z);
    }

    int ladenVersuche = 0;  // how many loads fail
    std::map<int, std::deque<int16_t>> tasten;
    std::deque<int> antworten;
    std::function<void()> beiMeldung;
    std::function<void(int)> beiNachrichten;
    int durchlaeufe = 0;
    BildschirmDaten screenRef;
    std::vector<Zeiger> zeigerVerlauf;
};

class FakeSeiten : public SeitenDienste {
  public:
    int MeldungsBox(const std::string& prompt, int knoepfe, const std::string& titel) override {
        invocation("MeldungsBox", prompt + "/" + std::to_string(knoepfe) + "/" + titel);
        if (beiMeldung) beiMeldung();
        if (antworten.empty()) return 1;
        int a = antworten.front();
        antworten.pop_front();
        return a;
    }
    std::string textSlot(int slot) override { return "T" + std::to_string(slot); }
    std::deque<int> antworten;
    std::function<void()> beiMeldung;
};

class FakeTabellen : public TabellenDienste {
  public:
    std::string padTempPfad(int pad) override {
        auto it = pads.find(pad);
        return it == pads.end() ? std::string() : it->second;
    }
    std::map<int, std::string> pads;
};

// A lock table shared by several contexts, as the lock file is shared by processes.
struct LockTabelle {
    std::map<std::string, int> besitzer;  // name -> context id
    std::map<std::string, int> anfragen;  // name -> pending raise requests
};

class FakeInstanz : public InstanzDienste {
  public:
    FakeInstanz(LockTabelle& t, int id) : t_(t), id_(id) {}
    Instanz sperren(const std::string& name) override {
        if (t_.besitzer.count(name) && t_.besitzer[name] != id_) return Instanz::LaeuftSchon;
        t_.besitzer[name] = id_;
        name_ = name;
        return Instanz::Erste;
    }
    bool nachVorneBitten(const std::string& name) override {
        ++t_.anfragen[name];
        return true;
    }
    bool nachVorneGebeten() override {
        if (name_.empty() || t_.anfragen[name_] == 0) return false;
        t_.anfragen[name_] = 0;
        return true;
    }
    void freigeben() override {
        if (!name_.empty() && t_.besitzer[name_] == id_) t_.besitzer.erase(name_);
        name_.clear();
    }

  private:
    LockTabelle& t_;
    int id_;
    std::string name_;
};

struct Aufbau {
    CallLog log;
    StartKontext k;
    FakeFenster* mainWindow;
    FakeSeiten* seiten;
    FakeUhr* clockSvc;
    FakeTabellen* tabellen;
    LockTabelle eigeneLocks;

    explicit Aufbau(LockTabelle* locks = nullptr, int id = 1) {
        auto f = std::make_unique<FakeFenster>();
        mainWindow = f.get();
        k.mainWindow = std::move(f);
        auto s = std::make_unique<FakeSeiten>();
        seiten = s.get();
        k.seiten = std::move(s);
        auto u = std::make_unique<FakeUhr>(log);
        clockSvc = u.get();
        k.clockSvc = std::move(u);
        auto t = std::make_unique<FakeTabellen>();
        tabellen = t.get();
        k.tabellen = std::move(t);
        k.instanz = std::make_unique<FakeInstanz>(locks ? *locks : eigeneLocks, id);
        auto p = song::ServicePlatform::system();
        p.now = [this] { return clockSvc->zeit; };
        p.pauses = [this](int64_t ms) { clockSvc->pauses(ms); };
        p.probe = [](std::string_view, std::string_view) { return false; };
        k.svc = std::make_unique<song::Services>(p);
        k.aufzeichnen(&log);
        k.ProgrammPfad = "C:\\Yaxo\\Yaxo\\";
        k.InstanzName = "test";
    }

    // The recorded calls, without the lines that repeat per track or per pass.
    std::vector<std::string> bare(const std::set<std::string>& weg) const {
        std::vector<std::string> v;
        for (const auto& z : log.lineList()) {
            const std::string name = z.substr(0, z.find('('));
            if (!weg.count(name)) v.push_back(z);
        }
        return v;
    }
};

}  // namespace yx::ui::testing
