// Small lookups the sound tools share: an element by name, the special window of an element
// as one of the tools' interfaces, and a file name as the name displays show it.
#pragma once
#include <string>

#include "modules/scenes/scene_module.h"
#include "platform/kit/text.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"

namespace yx::voices {

// The element record of a name; null when none. Valid only until the table changes.
inline skin::SkinElement* elementOf(skin::SkinStore& store, const std::string& name) {
    const kit::Long* i = store.ButtonCollection.item(name);
    if (!i || *i < 1 || static_cast<std::size_t>(*i) >= store.Buttons.size()) return nullptr;
    return &store.Buttons[static_cast<std::size_t>(*i)];
}

// The window in the element's special slot as T; null when there is none of that kind.
template <class T>
T* specialWindowAs(scenes::SceneModule& scenes, const std::string& name) {
    const skin::SkinElement* e = elementOf(scenes.store(), name);
    if (!e || e->specialindex < 1 || static_cast<std::size_t>(e->specialindex) >= scenes.SpezialFenster.size())
        return nullptr;
    return dynamic_cast<T*>(scenes.SpezialFenster[static_cast<std::size_t>(e->specialindex)].get());
}

// The file name of a path without an extension of three characters ("abc.wav" gives "abc",
// "wave.aiff" stays); names of fewer than four characters stay.
inline std::string shownFileName(const std::string& pfad) {
    std::string name = skin::SkinStore::DateiNameAusPfad(pfad);
    if (name.size() >= 4 && name[name.size() - 4] == '.') name.resize(name.size() - 4);
    return name;
}

// A regular file (not a folder, pipe or device) at exactly this path: only such a file is
// read or copied.
inline bool isRegularFile(const std::string& pfad) {
    if (pfad.empty() || pfad.find_first_of("*?") != std::string::npos || !sys::fileExists(pfad)) return false;
    const std::string name = sys::fileNameOf(pfad);
    for (const sys::DirEntry& e : sys::listFolder(pfad))
        if (kit::equalText(e.name, name)) return e.isFile();
    return false;
}

// The passive picture of a display element; null when none.
inline skin::SkinBitmap* displayPicture(skin::SkinStore& store, const std::string& name) {
    const skin::SkinElement* e = elementOf(store, name);
    const kit::Long* b = e ? store.BitmapCollection.item(e->passive) : nullptr;
    if (!b || *b < 1 || static_cast<std::size_t>(*b) >= store.Bitmaps.size()) return nullptr;
    return &store.Bitmaps[static_cast<std::size_t>(*b)];
}

}  // namespace yx::voices
