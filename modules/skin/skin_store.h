// The skin store of the module library: the skin file set and resolution choice, the
// persistence strings and scene ini files, the skin reader with its application, scene,
// bitmap and element records, the skin texts, element values by key and the persistence
// transfer. One SkinStore holds all skin state of one loaded library (never globals), and
// runs on the host's user-interface thread only.
//
// The tables keep the skin's numbering: record 0 of Szenen, Bitmaps and Buttons stays
// empty and the first record is 1. Member names follow the skin's own procedure and
// variable names so that each one can be traced to the rule it implements.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "modules/skin/procedure_trace.h"
#include "modules/skin/records.h"
#include "modules/skin/seams.h"
#include "modules/skin/xml_document.h"
#include "platform/kit/collection.h"
#include "platform/kit/required.h"
#include "platform/kit/variant.h"

namespace yx::skin {

using IndexCollection = kit::KeyedCollection<Long>;
using TextCollection = kit::KeyedCollection<std::string>;

// The separators of a persistence entry: name + kValueStart + value + kValueEnd.
inline constexpr std::string_view kValueStart = "#\xB0_#";
inline constexpr std::string_view kValueEnd = "%\xB0_%";

// One resolution class of the skin.
struct ResolutionClass {
    int number;
    int maxWidth, maxHeight;
    const char* skinFile;
    const char* graphicsFolder;
    const char* presenceFile;
    Long skinUnit, skinWidth;
};
const std::vector<ResolutionClass>& resolutionClasses();

// The skin scale rule: (v x skinUnit + 18) \ 40. Fails (leaving `v`) on 32-bit overflow.
kit::Status scaleSkinValue(Long skinUnit, Long& v);

class SkinStore {
  public:
    // `events` is the host's event sink, `hooks` the scene routines, `pictures` decodes the
    // skin's pictures.
    SkinStore(HostEvents& events, SceneHooks& hooks, PictureLoader& pictures);

    // ---- seams ----
    SceneHooks& sceneHooks() const { return hooks_; }
    // How XML documents are created: "microsoft.xmldom" through the component model until a
    // test gives its in-process documents. An empty factory is refused (kit::UnboundHook).
    void setDocumentFactory(DocumentFactory factory) {
        kit::requireHook(factory, "SkinStore", "documentFactory");
        documentFactory_ = std::move(factory);
    }
    // Typed (the default) reads our own in-process document through its typed interface;
    // Dispatch calls every document by dispatch id (tests and the benchmark compare both).
    void setDocumentReach(DocumentReach reach) { documentReach_ = reach; }

    // ---- skin file set and common routines ----
    // AppPfad = the folder of the module library file, without the trailing backslash: the
    // Windows path the component model attached the library with (empty when no host
    // attached it), or the file given.
    void SetzeAppPfad();
    void SetzeAppPfad(std::string_view libraryFile);
    // Chooses the resolution class for the primary screen and the installed graphics
    // folders; appends a backslash to grafikPfad when it lacks one.
    void WaehleGrafikAufloesung(std::string& grafikPfad);
    Long SzenenIndex(std::string_view name) const;
    static Long LetztePosition(std::string_view text, std::string_view teil);
    static std::string DateiNameAusPfad(std::string_view pfad);
    // Deletes a file, retrying with 10 ms sleeps on the process clock for up to 800 ms.
    static void LoescheDatei(std::string_view pfad);
    template <class T>
    static bool KeyExists(const kit::KeyedCollection<T>& coll, std::string_view key) {
        const ProcedureTrace trace("KeyExists");
        return coll.exists(key);
    }

    // ---- persistence strings and scene ini files ----
    static std::string GetEintrag(std::string_view kategorie, std::string_view name);
    void SetEintrag(std::string& kategorie, const std::string& name, const std::string& wert);
    std::string GetPersistenz(const std::string& name);
    void SetPersistenz(const std::string& name, const std::string& wert);
    void ReadIniFile(std::string_view pfad);
    // False when the file could not be saved (an empty path saves nothing and is no failure);
    // the old file is then as it was and the strings stay as they are.
    [[nodiscard]] bool WriteIniFile(std::string_view pfad);

    // ---- skin reader ----
    void ReadXmlApplicationFile(std::string_view pfad);
    // Reads the bitmaps and elements of every scene of Szenen; each scene file is parsed once.
    void ReadXmlFile();
    void ReadBitmaps(const XmlDocument& doc, const std::string& szene, std::vector<SkinBitmap>& tabelle,
                     IndexCollection& namen, Long& anzahl, std::string_view abschnitt);
    void ReadButtons(const XmlDocument& doc, const std::string& szene, std::vector<SkinElement>& tabelle,
                     IndexCollection& namen, Long& anzahl, std::string_view abschnitt);
    // The element completion (persistence, volume-slider list, scroller geometry, slider
    // pointer), shared by the description path and the element cache's InitButtons.
    void CompleteElement(Long index);
    static void fillBitmapCollection(IndexCollection& coll, const std::vector<SkinBitmap>& tabelle);
    static void fillButtonCollection(IndexCollection& coll, const std::vector<SkinElement>& tabelle);
    void FillUpBitmapColl();

    // ---- bitmap store (pictures of the shown scenes) ----
    // Pictures are loaded once per path and shared; each picture is freed when the last
    // record holding it unloads.
    void LoadAllBitmaps(const std::string& szene, std::vector<SkinBitmap>& tabelle);
    void LoadBitmaps(const std::string& szene, std::vector<SkinBitmap>& tabelle);
    void LoadSource(SkinBitmap& bitmap);
    void UnLoadAllBitmaps(const std::string& szene, std::vector<SkinBitmap>& tabelle);
    void UnLoadBitmaps(const std::string& szene, std::vector<SkinBitmap>& tabelle);
    void UnLoadSource(SkinBitmap& bitmap);
    // Replaces the scene's earlier targets by new ones and loads them.
    void LoadAllTargetBitmaps(const std::string& szene, std::vector<SkinBitmap>& ziele);
    void MakeTargetBitmaps(const std::string& szene);
    void LoadTargetBitmaps(const std::string& szene, std::vector<SkinBitmap>& ziele);
    void LoadTargetSource(SkinBitmap& bitmap);
    // How many records hold the picture behind a handle (0 when none).
    int pictureHolders(std::intptr_t handle) const;

    // ---- skin cache files ----
    // The application source choice: the application cache when it carries the skin file's
    // time (to the second), else the skin file after stamping the cache with its time.
    void LadeApplikation(std::string_view skinPath);
    // The cache of a file: its last three characters replaced by "raw".
    static std::string rawPathOf(std::string_view pfad);
    // The table caches beside DatenPfad: "hyper1024.xml" gives "hyperbi1024.raw" and
    // "hyperbu1024.raw".
    std::string bitmapCachePath() const;
    std::string elementCachePath() const;
    // Each writer replaces its file atomically; false when it could not be written. Each
    // reader checks the whole file before it touches the tables: false (tables unchanged)
    // for a missing, truncated or foreign file.
    bool WriteApplicationToBin(std::string_view pfad, const SkinApplikation (&anwendung)[2],
                               const std::vector<SkinSzene>& szenen);
    bool ReadRawApplicationFile(std::string_view pfad, SkinApplikation (&anwendung)[2], std::vector<SkinSzene>& szenen);
    bool WriteBitmapsToBin(std::string_view pfad, const std::vector<SkinBitmap>& tabelle);
    bool ReadBinToBitmaps(std::string_view pfad, std::vector<SkinBitmap>& tabelle);
    bool WriteButtonsToBin(std::string_view pfad, const std::vector<SkinElement>& tabelle);
    bool ReadBinToButtons(std::string_view pfad, std::vector<SkinElement>& tabelle);
    void InitButtons(std::vector<SkinElement>& tabelle);
    // True when the scene tables may come from the caches.
    bool CheckDbFiles(std::string_view anwendungsDatei, const std::vector<SkinSzene>& szenen) const;
    // Same last-write time, in UTC to the second; false when either file has none.
    static bool CompareFileTimeFileTime(std::string_view datei1, std::string_view datei2);
    // Gives `ziel` the last-write time of `quelle`; nothing when either cannot be reached.
    static void WriteFileTimeFileTime(std::string_view quelle, std::string_view ziel);

    // Files of the skin (scene ini files, caches, pictures) not used because each is a
    // symbolic link: the ones not yet handed out since the skin was loaded, each once. The
    // skin is then read as if they were missing; the caller tells the user.
    std::vector<std::string> takeLinkedFiles();

    // ---- skin texts ----
    void ReadDBTexte();
    // Reads the text file pfad (beneath the module folder, never through a link, as every file
    // that came with the skin) into texte; a file it cannot read is as a missing one.
    void ReadTexte(std::string_view pfad, TextCollection& texte) const;

    // ---- element values and persistence transfer ----
    kit::Variant GetWert(const std::string& name, const std::string& key) const;
    void SetWert(const std::string& name, const std::string& key, const kit::Variant& value);
    void UebertragePersistenz(std::string_view kategorie, std::string_view persistString, Long index);

    // ---- state ----
    std::string AppPfad;
    std::string GrafikPfad;
    std::string DatenPfad;
    std::string SkinPraefix;
    Long SkinBreite = 0;
    Long SkinEinheit = 40;
    std::string GrafikOrdner;

    std::string PersistenzGlobal, PersistenzMix, PersistenzPreset, PersistenzGruppe1, PersistenzGruppe2,
        PersistenzGruppe3, PersistenzPresetSpecial, PersistenzEQ1, PersistenzEQ2, PersistenzHyper;

    SkinApplikation SkinApp[2];  // index 1 is used
    std::vector<SkinSzene> Szenen{1};
    std::vector<SkinBitmap> Bitmaps{1};
    std::vector<SkinBitmap> DefaultBitmaps{1};
    std::vector<SkinElement> Buttons{1};
    std::vector<SkinElement> DefaultButtons{1};
    std::vector<SkinBitmap> TargetBitmaps{1};
    IndexCollection SzenenCollection, BitmapCollection, ButtonCollection, TargetCollection, DefaultCollection;
    IndexCollection VolumeSliderCollection;
    IndexCollection SourcePathCollection, TargetPathCollection;
    TextCollection Texte;
    bool CacheVeraltet = true;

  private:
    std::string* categoryString(std::string_view kategorie);
    std::string categoryOf(const std::string& name) const;
    bool openDocument(std::string_view path, XmlDocument& doc);
    // AppPfad + "\" + value, refused (empty, with a log line) when it would leave the folder.
    std::string confinedToApp(std::string_view value, std::string_view what) const;
    // The folder picture paths must stay in: GrafikPfad, or the drive's root while it is unset.
    std::string pictureFolder() const { return GrafikPfad.empty() ? std::string("c:\\") : GrafikPfad; }
    // The folder the module's own files (scene ini files, caches) are read and written beneath:
    // AppPfad for a file inside it (where the skin reader and the cache check keep them), else
    // the file's own folder.
    std::string moduleFolderOf(std::string_view file) const;
    // True when every path of the application records and scenes read from a cache lies
    // where the description reader would have put it, inside AppPfad, and what the module
    // writes by them (the cache itself, the scene ini files) inside skinFolder, the cache's
    // own folder.
    bool applicationPathsConfined(const SkinApplikation (&anwendung)[2], const std::vector<SkinSzene>& szenen,
                                  std::string_view skinFolder) const;
    void addToPaintList(const SkinElement& e);
    // While the descriptions are read: the names of each paint list, folded, so a name is
    // looked up instead of compared with every name before it.
    struct PaintListIndex;
    PaintListIndex* paintListIndex_ = nullptr;
    std::string applicationCachePath() const;
    void holdPicture(std::intptr_t handle);
    void releasePicture(std::intptr_t handle);
    // Gives `b` the picture of record n of `table`; the record shared, or null when nothing changed.
    const SkinBitmap* sharePicture(SkinBitmap& b, const std::vector<SkinBitmap>& table, Long n);
    // Loads b's file by its extension into b's picture fields; w and h get the picture's size.
    void loadPictureFile(SkinBitmap& b, Long& w, Long& h);
    // Frees every picture of the source and target tables (before they are replaced).
    void unloadAllPictures();
    // Rebuilds TargetPathCollection over the loaded targets.
    void indexTargetPaths();

    SceneHooks& hooks() { return hooks_; }
    // Records `path` for takeLinkedFiles when its read beneath `folder` failed with `error`
    // because of a link; a cache check that only looks at a file probes it (noteIfLinked).
    void noteLinked(std::string_view path, int error) const;
    void noteIfLinked(std::string_view folder, std::string_view path) const;

    mutable std::set<std::string> linkedSeen_;  // folded paths, since the skin was loaded
    mutable std::vector<std::string> linkedUntold_;

    HostEvents& events_;
    SceneHooks& hooks_;
    DocumentFactory documentFactory_ = createRegisteredDocument;
    DocumentReach documentReach_ = DocumentReach::Typed;
    PictureLoader& loader_;
    std::map<std::intptr_t, int> pictureHolders_;  // handle -> records holding it
};

}  // namespace yx::skin
