// The real seams of the composition root: the main window on the windows layer (SDL2 or
// the headless screen) and the splash sound on the sound layer.
#pragma once

#include <functional>

#include "app/ui/start/naehte.h"

namespace yx::ui {

class GuiFenster : public FensterDienste {
  public:
    // beimSchliessen runs when the window is closed (the unload handler).
    explicit GuiFenster(std::function<void()> beimSchliessen);
    ~GuiFenster() override;

    bool laden() override;
    int32_t handle() override { return hwnd_; }
    void entladen() override;
    void nachrichten() override;
    void tooltipNachOben() override;
    int16_t tasteAsync(int vk) override;
    void zeiger(Zeiger z) override;
    int systemMeldung(const std::string& text, const std::string& titel, uint32_t typ) override;
    BildschirmDaten bildschirm() override;
    void persistent(bool an) override;
    void schwarzSichtbar() override;
    void maximiert() override;
    void zeigen() override;
    void titel(const std::string& text) override;
    void splashZeichnen(const std::string& maske, const std::string& bild) override;
    void tooltipAusserhalb() override;
    void nachVorne() override;
    void schliessenNach(int64_t ms) override;

    int nachVorneAnzahl() const { return nachVorne_; }

  private:
    std::function<void()> beimSchliessen_;
    int32_t hwnd_ = 0;
    int32_t tooltip_ = 0;
    bool versteckt_ = false;
    int nachVorne_ = 0;
    std::string titel_;
};

class SystemTon : public TonDienste {
  public:
    void startPlay(const std::string& fileText) override;
    void stoppen() override;
};

}  // namespace yx::ui
