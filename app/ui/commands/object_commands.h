// OKlick, the main window's object-command dispatcher: every press on a page element, every
// key that stands for a button and several program steps end here with the element's object
// number. The dispatcher is a table of numbers and ranges; the commands of the system, page,
// transport, track and sound-group elements are registered here, the effect, time-stretch
// and tool commands go into the same table, and the features plug in their pages' commands.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/connection.h"
#include "app/core/edition.h"
#include "app/core/element_ids.h"
#include "app/core/feature.h"
#include "app/core/layout.h"
#include "app/playback/playback_services.h"
#include "app/song/song_model.h"
#include "app/ui/commands/command_ports.h"
#include "app/ui/pages/element_table.h"
#include "app/ui/start/seams.h"

namespace yx::ui::commands {

// Where a press happened: the button (1 left, 2 right, 4 middle), the shift keys (1 Shift,
// 2 Ctrl, 4 Alt) and page coordinates; all 0 when no mouse is involved.
struct Press {
    int32_t Button = 0, Shift = 0, x = 0, y = 0;
};

using Command = std::function<void(int32_t onr, const Press& p)>;

// Numbers and ranges to commands, tested in the order they were added.
class CommandTable {
  public:
    CommandTable() = default;
    CommandTable(const CommandTable&) = delete;
    CommandTable& operator=(const CommandTable&) = delete;
    void add(int32_t first, int32_t last, int32_t step, Command c);
    void add(int32_t onr, Command c) { add(onr, onr, 1, std::move(c)); }
    // A range tested before every row added so far.
    void addFirst(int32_t first, int32_t last, int32_t step, Command c);
    // The same by the elements' names.
    void add(core::Element first, core::Element last, int32_t step, Command c) {
        add(core::elementNumber(first), core::elementNumber(last), step, std::move(c));
    }
    void add(core::Element e, Command c) { add(core::elementNumber(e), std::move(c)); }
    void addFirst(core::Element first, core::Element last, int32_t step, Command c) {
        addFirst(core::elementNumber(first), core::elementNumber(last), step, std::move(c));
    }
    // A row of a part that may go before the table (a feature): it leaves with the connection.
    [[nodiscard]] core::Connection plug(int32_t first, int32_t last, int32_t step, Command c);
    [[nodiscard]] core::Connection plug(core::Element first, core::Element last, int32_t step, Command c) {
        return plug(core::elementNumber(first), core::elementNumber(last), step, std::move(c));
    }
    [[nodiscard]] core::Connection plug(int32_t onr, Command c) { return plug(onr, onr, 1, std::move(c)); }
    [[nodiscard]] core::Connection plug(core::Element e, Command c) { return plug(core::elementNumber(e), std::move(c)); }
    // The same, tested before every row added or plugged so far.
    [[nodiscard]] core::Connection plugFirst(int32_t first, int32_t last, int32_t step, Command c);
    [[nodiscard]] core::Connection plugFirst(core::Element first, core::Element last, int32_t step, Command c) {
        return plugFirst(core::elementNumber(first), core::elementNumber(last), step, std::move(c));
    }
    // A main page's button of a part that may go before the table (a feature's page): one of
    // the main pages' buttons, of which one is lit at a time, and a library sample dropped on
    // it opens dropPage. It leaves with the connection.
    [[nodiscard]] core::Connection plugPageButton(int32_t button, std::string dropPage);
    [[nodiscard]] core::Connection plugPageButton(core::Element button, std::string dropPage) {
        return plugPageButton(core::elementNumber(button), std::move(dropPage));
    }
    struct PageButton {
        int32_t button;
        std::string dropPage;
        uint64_t plugged;
    };
    // The plugged page buttons in the order they were plugged.
    const std::vector<PageButton>& pageButtons() const { return pageButtons_; }
    // The command of a number, or null.
    const Command* find(int32_t onr) const;
    // Every number the table handles, ascending, each once.
    std::vector<int32_t> numbers() const;

  private:
    struct Row {
        int32_t first, last, step;
        Command command;
        uint64_t plugged = 0;  // the number of a plugged row, 0 for the table's own
    };
    // The connection that takes the plugged row of that number out again.
    core::Connection unplugRow(uint64_t number);
    std::vector<Row> rows_;
    std::vector<PageButton> pageButtons_;
    uint64_t lastPlugged_ = 0;
    // Expires with the table: a connection that outlives it has nothing to remove.
    std::shared_ptr<CommandTable*> self_ = std::make_shared<CommandTable*>(this);
};

// The command state of the main window (none of it is saved).
struct CommandState {
    int32_t GehaltenesObjekt = 0;  // the transport or pad element acting while held
    bool Radiermodus = false;      // erase mode of the arranger
    bool LoopSpielen = false;      // the song plays in loop mode
    // The row armed last: 0..15 a track's row, 16 the drum row. The armed track itself is
    // PlaybackState::armedTrack (the row shows another track once the rows scroll).
    int32_t AufnahmeZeile = 0;
    int32_t AufnahmeKnopf = 0;     // armed record button - (ArmFirst - 1), 0 = none
    bool RecWarnungGezeigt = false;
    int32_t AufnahmeStartTakt = 0;
    bool ExplorerGruppe = false;
    int32_t GruppenKnopf = 0, DrumGruppenKnopf = 0;
    int16_t groupChoice = 0;           // the group selection value the first activation sets
    bool ExternerDialogOffen = false;  // a dialog of the dialog library is open
    int32_t RulerCell = -1;            // the bar-ruler cell chosen last
    int64_t WarteCursorBis = 0;        // busy cursor deadline in ms, 0 = none
};

// What the dispatcher works on; all owned elsewhere and outliving it.
struct CommandContext {
    pages::ElementTabelle& elements;
    const core::Edition& edition;
    const core::Layout& layout;
    song::SongContext& song;
    playback::PlaybackState& playback;
    playback::PlaybackServices& play;
    EngineServices& engine;
    LooksPort& looks;
    WindowPort& window;
    SongViewPort& view;
    SoundPort& sound;
    core::FeatureRegistry& features;  // hear the words of the buttons and menus they answer
};

class ObjectCommands {
  public:
    explicit ObjectCommands(CommandContext c);

    void OKlick(int32_t onr, const Press& p = {});
    // Ends the erase mode when it is on.
    void LoeschenAus();
    // While a song plays, keeps the busy cursor up until now + zeit ms (the later deadline wins).
    void TriggerMaus(int32_t zeit);

    CommandContext& context() { return c_; }
    CommandTable& table() { return table_; }
    const CommandTable& table() const { return table_; }
    CommandState state;
    // The element's value (a spare one for a number the page has not).
    int32_t& wert(int32_t onr);
    // The main pages' buttons, of which one is lit at a time: the table's own and the plugged.
    std::vector<int32_t> pageButtons() const;
    // The page a library sample dropped on a plugged page button opens (null for any other).
    const std::string* dropPage(int32_t button) const;
    // A page's back button: the main page comes back.
    void backToMainPage(int32_t onr);
    // The scratch tool goes off when it is on.
    void scratchOff();

  private:
    void registerSystemAndPages();
    void registerTransport();
    void registerTracks();

    bool on(int32_t onr) { return wert(onr) == 1; }
    void passive(int32_t onr);
    void valuesOff(std::initializer_list<int32_t> onrs);
    int32_t mask() { return c_.looks.SeitenMaske(); }
    void open(const char* page) { c_.looks.SzeneAktivieren(page, 0); }
    void close(const char* page) { c_.looks.SzeneAktivieren(page, 2); }
    void showMenuBelow(int32_t art, int32_t button);
    void startSong(bool loop);
    void record();
    // Every lit record-arm button but `keep` off: drawn passive, or only its value.
    void armLightsOff(int32_t keep, bool draw);
    void barRuler(const Press& p);
    void soloOrMute(int32_t onr, bool solo, bool fromMixer);
    void speaker(int32_t onr, bool fromMixer);

    CommandContext c_;
    CommandTable table_;
    bool eraseBeforeCall_ = false;
};

}  // namespace yx::ui::commands
