// Yx_Explorer: the file explorer the sound-list page shows. It lists the folders of its
// current folder and the files that match one of its filters ("*.wav", ...; without a filter
// every file), folders first, each group sorted without regard to case; ".." leads back up
// while the current folder lies below the data root. A double click on a folder enters it,
// on a file raises ItemDblClick(strFilename) with the file's full Windows path.
//
// The view: a heading with the folder as the desktop names it, then the entries in columns
// that fill the width (the wheel pages through them a column at a time; a press marks one).
// A listing with nothing in it says why in a note that goes away by itself after a few
// seconds, at the next press on the view, or when the host hides it (HideNote).
//
// User-interface thread only. Paths are Windows paths through the path service; a path
// outside the data root is refused (the listing stays where it was).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/control.h"

namespace yx::ctl {

inline constexpr const char* kExplorerProgId = "Yx_Explorer.YxExplorer";

// The filter collection: Add(pattern), Count, Item(1-based), Clear.
class ExplorerFilters : public com::Dispatchable<ExplorerFilters> {
  public:
    static void describe(com::ClassBuilder<ExplorerFilters>& c);
    void Add(const std::string& pattern);
    int32_t Count() { return static_cast<int32_t>(patterns.size()); }
    std::string Item(int32_t index);
    void Clear() { patterns.clear(); }
    std::vector<std::string> patterns;
};

class ExplorerCtrl : public com::Dispatchable<ExplorerCtrl, com::Control> {
  public:
    static void describe(com::ClassBuilder<ExplorerCtrl>& c);
    ExplorerCtrl();
    std::string aboutText() const override { return "Yx_Explorer"; }

    com::Ref<com::Object> filters() { return com::Ref<com::Object>(filters_.get()); }
    ExplorerFilters& filterList() { return *filters_; }
    int32_t width() { return width_; }
    void setWidth(int32_t w);
    int32_t height() { return height_; }
    void setHeight(int32_t h);
    int32_t listBackColor() { return listBackColor_; }
    void setListBackColor(int32_t c);
    std::string dataRoot() { return root_; }
    void setDataRoot(const std::string& root);
    // "" = the data root. False (and nothing changed) for a path outside it or no folder.
    com::VBool SetPath(const std::string& path);
    std::string Path() { return path_; }
    int32_t ItemCount() { return static_cast<int32_t>(items_.size()); }
    // The entry's name (0-based); folders end with "\".
    std::string Item(int32_t index);
    // What a double click on entry index does.
    void DblClickItem(int32_t index);
    // The line the view shows when it lists nothing: why.
    std::string emptyNote() const;
    // The empty note is on the view now.
    com::VBool NoteShown() { return com::VBool{noteShown_}; }
    // Takes the empty note away (the host does when the page or the group changes).
    void HideNote();
    // The entry a press at x, y (the view's pixels) lands on, or -1.
    int32_t ItemAt(int32_t x, int32_t y);

    static constexpr int32_t kRowHeight = 16;
    static constexpr int32_t kColumnWidth = 240;
    // How long the empty note stays when nothing takes it away.
    static constexpr uint32_t kNoteMs = 5000;

  protected:
    void onDoubleClick() override;
    void onMouseDown(int button, int shift, int32_t x, int32_t y) override;
    void onTimer(uintptr_t id) override;
    bool onMessage(uint32_t msg, intptr_t wp, intptr_t lp, intptr_t& result) override;
    void onPaint() override;
    void onSize(int32_t, int32_t) override { onPaint(); }

  private:
    void list();
    int32_t rowsPerColumn() const;
    void showNote(bool on);

    com::Ref<ExplorerFilters> filters_;
    std::string root_ = "c:\\", path_;
    std::vector<std::string> items_;
    int32_t width_ = 0, height_ = 0, listBackColor_ = 0xFFFFFF;
    int32_t marked_ = -1, first_ = 0;  // the marked entry; the first entry shown
    bool noteShown_ = false;
};

}  // namespace yx::ctl
