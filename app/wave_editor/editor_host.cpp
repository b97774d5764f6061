/*
 * Runs the wave editor's buttons against the hosted control and keeps one undo step on disk.
 * EditorBefehl stops playback, turns the button into a control dispatch id and lets undo rename
 * the backup over the work file. After every edit but Copy, saveAndRotate writes the control's mix
 * to the new copy, renames work to backup, then new copy to work. EditorUndoIntern in the shared
 * sample state picks the next undo's way: the control's own Undo or a reload of the restored file.
 */
#include "app/wave_editor/editor_host.h"

#include "app/core/command_words.h"
#include "app/core/editor_dispatch.h"
#include "app/core/element_ids.h"
#include "platform/kit/text.h"
#include "platform/sys/log.h"

namespace yx::wave_editor {

namespace E = core::editor;

namespace {

// Writes only while debug logging is on; otherwise a failure leaves no trace.
void logProblem(const std::string& what) {
    if (sys::debugLogEnabled()) sys::debugLog("wave editor: " + what);
}

}  // namespace

// An empty name, or two equal ones, would make a rename overwrite the very file it should keep. So
// the undo and the save are both refused.
bool EditorHost::namesUsable(const std::string& work, const std::string& fresh, const std::string& backup) {
    if (work.empty() || fresh.empty() || backup.empty() || kit::equalText(work, fresh) ||
        kit::equalText(work, backup) || kit::equalText(fresh, backup)) {
        logProblem("the work file's copies have no names of their own: " + work);
        return false;
    }
    return true;
}

void EditorHost::undo(const std::string& work, const std::string& backup) {
    // Without a backup there is nothing to undo. Without a work file there is nothing to replace.
    if (!n_.fileExists(work) || !n_.fileExists(backup)) return;
    // One replace-rename: the work file stays until the backup has taken its place.
    if (!n_.renameFile(backup, work)) {
        logProblem("undo could not restore " + backup);
        return;
    }
    // EditorUndoIntern is false after a fade, whose result was reloaded from the file, so the
    // restored file is loaded instead.
    if (sample_.EditorUndoIntern)
        editor_.command(E::Undo);
    else
        editor_.LoadMix(work);
}

bool EditorHost::saveAndRotate(const std::string& work, const std::string& fresh, const std::string& backup) {
    // Deleting a leftover copy first means the existence check after SaveMix can only see what
    // this save wrote.
    if (n_.fileExists(fresh) && !n_.deleteFile(fresh)) {
        logProblem("a stale new copy could not be deleted: " + fresh);
        return false;
    }
    if (!editor_.SaveMix(fresh) || !n_.fileExists(fresh)) {
        logProblem("the edit could not be saved: " + fresh);
        return false;
    }
    // Without a work file there is nothing to keep: only then may this rename fail.
    if (!n_.renameFile(work, backup) && n_.fileExists(work)) {
        logProblem("the work file could not become the backup: " + work);
        n_.deleteFile(fresh);
        return false;
    }
    if (!n_.renameFile(fresh, work)) {
        logProblem("the new copy could not become the work file: " + fresh);
        // The backup goes back only when the work file is gone, so the file before the edit
        // becomes the work file again.
        if (n_.fileExists(backup) && !n_.fileExists(work)) n_.renameFile(backup, work);
        return false;
    }
    return true;
}

void EditorHost::EditorBefehl(int32_t onr) {
    // Playback is stopped before the control or any file is touched. The busy pointer is cleared
    // only at the end.
    n_.pointerBusy(true);
    n_.AllStop(core::stop_word::Normal);
    const std::string work = n_.workFile(), fresh = n_.workFileNew(), backup = n_.workFileBackup();
    const bool usable = namesUsable(work, fresh, backup);

    int32_t call = 0;
    switch (onr) {
        case core::elementNumber(core::Element::EditorCut):
            call = E::Cut;
            break;
        case core::elementNumber(core::Element::EditorCopy):
            call = E::Copy;
            break;
        case core::elementNumber(core::Element::EditorPaste):
            call = E::Paste;
            break;
        case core::elementNumber(core::Element::EditorSilence):
            call = E::InsertSilence;
            break;
        case core::elementNumber(core::Element::EditorTrim):
            call = E::Trim;
            break;
        case core::elementNumber(core::Element::EditorNormalize):
            call = E::Normalize;
            break;
        case core::elementNumber(core::Element::EditorFadeIn):
            call = E::FadeIn;
            break;
        case core::elementNumber(core::Element::EditorFadeOut):
            call = E::FadeOut;
            break;
        default: break;
    }
    // Undo has no dispatch id, so call stays 0 and the code below counts it as a non-edit.
    if (onr == core::elementNumber(core::Element::EditorUndo) && usable) undo(work, backup);
    if (call != 0) editor_.command(call);

    // Copy sends a command but changes no clip, so nothing is saved and the files do not rotate.
    const bool edit = call != 0 && onr != core::elementNumber(core::Element::EditorCopy);
    if (edit && usable) {
        const bool fade = onr == core::elementNumber(core::Element::EditorFadeIn) ||
                          onr == core::elementNumber(core::Element::EditorFadeOut);
        if (saveAndRotate(work, fresh, backup)) {
            if (fade) editor_.LoadMix(work);
            // After a fade the next undo must reload too (false). After other edits it uses the
            // control's Undo (true).
            sample_.EditorUndoIntern = !fade;
        }
    } else if (!edit) {
        sample_.EditorUndoIntern = true;
    }

    // Every button, even an unknown one or a refused undo, marks the work file edited and drops
    // the loaded sample.
    sample_.WorkFileBearbeitet = true;
    sample_.GeladenesSample = 0;
    n_.clearOpenedFile();
    n_.pointerBusy(false);
}

}  // namespace yx::wave_editor
