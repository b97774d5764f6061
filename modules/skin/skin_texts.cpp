// The skin's text database: key lines (second character "_") each followed by their text.
#include <cerrno>

#include "modules/skin/procedure_trace.h"
#include "modules/skin/skin_store.h"
#include "platform/kit/text_input.h"
#include "platform/sys/files.h"

namespace yx::skin {

// Only a set TEXTPATH is read; confinedToApp gives an empty path for one that would leave AppPfad,
// and then Texte stays as it was.
void SkinStore::ReadDBTexte() {
    const ProcedureTrace trace("ReadDBTexte");
    const std::string& textpath = SkinApp[1].textpath;
    if (textpath.empty()) return;
    std::string path = confinedToApp(textpath, "TEXTPATH");
    if (!path.empty()) ReadTexte(path, Texte);
}

void SkinStore::ReadTexte(std::string_view pfad, TextCollection& texte) const {
    const ProcedureTrace trace("ReadTexte");
    // A file that is missing, unreadable or reached through a link adds nothing; noteLinked
    // records it with errno only when a link caused the failure.
    auto bytes = sys::readFileBeneath(moduleFolderOf(pfad), pfad);
    if (!bytes) {
        noteLinked(pfad, errno);
        return;
    }
    kit::TextInput in(std::string(bytes->begin(), bytes->end()));
    std::string key, text, line;
    for (;;) {
        // The end of input is handled like a key line, so the text of the last key is still added
        // before the loop ends.
        bool atEnd = in.input(line).isFailed();
        // A line whose second character is "_" starts a new key: "A_x", "hello", "world", "B_y"
        // gives key "A_x" the text "hello\r\nworld", and a key with no text lines is dropped.
        if (atEnd || (line.size() >= 2 && line[1] == '_')) {
            if (!key.empty() && !text.empty()) {
                (void)texte.add(text, key);  // a key already present keeps its first text
                text.clear();
            }
            key = line;
        } else {
            if (!text.empty()) text += "\r\n";
            text += line;
        }
        if (atEnd) break;
    }
}

}  // namespace yx::skin
