// The module library's state and seams. One ModuleContext holds everything the library
// keeps at module level (the stored class object, the module folder, the mode, the flags of
// the life cycle and the dispatcher, the skin store); each loaded library has its own
// (libraryContext()), so several builds of the library run side by side in one process.
//
// What later parts of the library add (scenes, sliders, matrix, special windows, tools)
// reaches the core in two ways: ModuleHooks, the scene and tool routines the life cycle and
// the owned command rows call (given to the context when it is built), and CommandRegistry,
// where a part registers the handler of a command row or of a class member it carries out.
// Everything runs on the host's user-interface thread.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "modules/skin/skin_store.h"
#include "platform/com/object.h"
#include "platform/kit/numbers.h"
#include "platform/kit/variant.h"

namespace yx::module {

using kit::Long;
class Yaxo_main;
struct ModuleContext;

// The scene, window and tool routines the core calls. The running library's scenes fill
// every one; testing/ has recording ones for the core's own tests.
class ModuleHooks {
  public:
    virtual ~ModuleHooks() = default;
    // ---- scenes ----
    virtual void LadeSkin(ModuleContext& ctx, const std::string& skinordner) = 0;
    virtual void StarteSzenen(ModuleContext& ctx, const std::string& gruppe) = 0;
    virtual void BeendeSzenen(ModuleContext& ctx, const std::string& gruppe) = 0;
    virtual void SzenenTick(ModuleContext& ctx) = 0;
    virtual Long SzenenBreite(ModuleContext& ctx, const std::string& szene) = 0;
    virtual Long SzenenHoehe(ModuleContext& ctx, const std::string& szene) = 0;
    virtual Long GetSzenenHwnd(ModuleContext& ctx) = 0;
    virtual void SetButtonState(ModuleContext& ctx, const std::string& element, const std::string& state) = 0;
    virtual void PaintElement(ModuleContext& ctx, const std::string& element) = 0;
    // The step matrix: the lit row of every step and view set to -1; view and active views read.
    virtual void clearMatrixRows(ModuleContext& ctx) = 0;
    virtual void LeseMatrixView(ModuleContext& ctx) = 0;
    virtual void LeseMatrixAktiv(ModuleContext& ctx) = 0;
    // ---- windows ----
    // Closes the special windows, the current form and the application's scene window left
    // by an earlier object of this library.
    virtual void closeLeftoverWindows(ModuleContext& ctx) = 0;
    // The application's scene window at (0, 0) as a child of `hwnd`, then `hwnd` updated.
    virtual void attachSceneWindow(ModuleContext& ctx, Long hwnd) = 0;
    virtual void showCurrentForm(ModuleContext& ctx) = 0;
    // The keyboard focus to the special window that shows the element.
    virtual void focusElementWindow(ModuleContext& ctx, const std::string& element) = 0;
    virtual void minimizeCurrentForm(ModuleContext& ctx) = 0;
    // BewegeFenster with the current form's window and the command's position.
    virtual void BewegeFenster(ModuleContext& ctx, Long x, Long y) = 0;
    // The screen's pointer: 0 default, 11 hourglass, 99 the empty custom cursor.
    virtual void setMousePointer(ModuleContext& ctx, int pointer) = 0;
    virtual void messageBox(ModuleContext& ctx, const std::string& text) = 0;
    // GetAsyncKeyState of the windows layer.
    virtual int16_t keyState(int virtualKey) = 0;
    // ---- tools ----
    virtual void vocoderStart(ModuleContext& ctx) = 0;
    virtual void vocoderEnd(ModuleContext& ctx) = 0;
    virtual void vocoderStopPlayback(ModuleContext& ctx) = 0;
    virtual void vocoderReinitialise(ModuleContext& ctx) = 0;
    virtual void speechOutputEnd(ModuleContext& ctx) = 0;
    virtual void robotVoiceEnd(ModuleContext& ctx) = 0;
    virtual void scratchWindowEnd(ModuleContext& ctx) = 0;
    // The scratch window's SetMouseSpeedScratch(ScratchMausSpeed), then PaintTempFadenFlow.
    virtual void scratchMouseSpeedFollows(ModuleContext& ctx) = 0;
};

// The element's state written into the store, as the scenes set a button's state.
void storeButtonState(ModuleContext& ctx, const std::string& element, const std::string& state);

// A command row's work: the value (the dispatcher's own copy) and the command's position.
using CommandHandler = std::function<void(ModuleContext& ctx, const std::string& value, Long x, Long y)>;
// A class member's work: its arguments in declaration order (by reference: a handler may
// change the caller's variables) and its result.
using MemberHandler = std::function<kit::Variant(ModuleContext& ctx, std::span<kit::Variant> args)>;

class CommandRegistry {
  public:
    // A row of the command table that the core does not carry out itself. False for a word
    // the table does not know and for a row the core owns.
    bool registerCommand(std::string_view word, CommandHandler handler);
    // A class member that hands over to a later part. False for a name that is not a
    // delegated member.
    bool registerMember(std::string_view name, MemberHandler handler);
    const CommandHandler* command(int row) const;
    const MemberHandler* member(std::string_view name) const;
    // The delegated members no part has registered, in declaration order: a composed
    // library answers every one.
    std::vector<std::string> membersWithoutHandler() const;

  private:
    std::vector<CommandHandler> commands_;
    std::vector<std::pair<std::string, MemberHandler>> members_;
};

// The mode words.
enum class Mode { None, Vimsa, Hyper, Kolbo, Scratch, Vocoder, RobotVoice };
Mode modeOf(std::string_view modusWort);
// The scene group of a mode: "hyper", "scratch", "vocoder", "robotvoice", or "" for none.
const char* sceneGroupOf(Mode m);

struct ModuleContext {
  private:
    class StoreEvents;
    // The store's reports to the host and its picture loader, made before the store.
    std::unique_ptr<StoreEvents> storeEvents_;
    skin::LinkedPictureLoader pictures_;

  public:
    // The scene and tool routines of this context, and the scene routines of its store. The
    // scenes that fill them work on the context, so a composition builds them first, bound
    // to the context it builds right after them: their constructors keep the reference and
    // touch nothing of it, and they outlive it.
    ModuleContext(ModuleHooks& hooks, skin::SceneHooks& sceneHooks);
    ~ModuleContext();
    ModuleContext(const ModuleContext&) = delete;
    ModuleContext& operator=(const ModuleContext&) = delete;

    ModuleHooks& hooks() { return hooks_; }
    Mode mode() const { return modeOf(ModusWort); }

    skin::SkinStore store;  // AppPfad is ModulOrdner, GrafikPfad Grafikordner, DatenPfad Skinordner
    CommandRegistry registry;

    com::Ref<Yaxo_main> ModulInstanz;
    std::string ModusWort;
    std::string SkinordnerRoh;
    bool ErsterDurchlauf = false;
    bool SchliessenAngefordert = false;
    bool QuicktipsAn = false;
    bool PresetWirdGeladen = false;
    bool EQWirdGeladen = false;  // the preset loader is applying the equaliser element
    double Spielzeit = 0, VorigeSpielzeit = 0;
    double Pegelwert = 0;
    bool TaktleisteLaeuft = false, TaktleisteGestartet = false, MusterEnde = false;
    Long DropX = 0, DropY = 0;
    std::string DropPfad, DropName, AktuellerMixname;
    // Scratch state, written by the scratch window and the turntables.
    int16_t LiveScratchLaeuft = 0, RecScratchLaeuft = 0;
    Long FaderBeiStart = 50;
    // How deeply commands run inside commands at the moment.
    int commandDepth = 0;
    int nestedCommands = 0;  // commands run inside the present outermost one
    // The default title of the library's message boxes.
    std::string title = "Yaxo_m01";

  private:
    ModuleHooks& hooks_;
};

// The context of this loaded library, shared by all its objects: defined where each build
// of the library composes its parts.
ModuleContext& libraryContext();

// ---- life cycle ----
void MainInit(ModuleContext& ctx, std::string& iniPath);
void ReadApllicationIni(ModuleContext& ctx, const std::string& iniPath);
void MainStart(ModuleContext& ctx, const std::string& gruppe);
void MainEnd(ModuleContext& ctx);
bool MainLoop(ModuleContext& ctx);

// ---- commands ----
// Commands nested deeper than this, or more than that many inside one outer command, are refused.
inline constexpr int kMaxCommandDepth = 32;
inline constexpr int kMaxNestedCommands = 4096;
void SplitBefehle(ModuleContext& ctx, const std::string& commandList, const std::string& valueList, Long x, Long y);
void BefehlAusfuehren(ModuleContext& ctx, std::string& command, std::string value, Long x = 0, Long y = 0);
void DeaktiviereRadioGruppe(ModuleContext& ctx, const std::string& gruppe);
// The command table's words in lookup order, and the row of a word (case-insensitive), -1 if none.
std::span<const std::string_view> commandWords();
int commandRow(std::string_view word);
// The fields of a value cut at each "$%$" (case-insensitive).
std::vector<std::string> splitFields(std::string_view value, std::string_view separator);

// ---- events ----
// ModulInstanz.EventAuslösen; nothing without a stored object. The strings may come back changed.
void raiseEvent(ModuleContext& ctx, std::string& befehl, std::string& value1, std::string& value2);

}  // namespace yx::module
