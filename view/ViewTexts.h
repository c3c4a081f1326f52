#pragma once

#include <QString>
#include <QStringList>

// The texts the view shows or runs, written once.
namespace ViewTexts {

inline QString appName() { return QStringLiteral("Kestrova"); }

// A window title shows "[*]" as the unsaved-changes mark and drops it otherwise; a
// file name that holds those characters must show them as they are.
inline QString literalTitle(QString title)
{
    return title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}
// "Doe, Jane (12/13/2026) - Doe-Jane-2026-12-13.kiv[*] - Kestrova"; the mark shows
// only while the form has unsaved changes.
inline QString newRecordTitle() { return QStringLiteral("New record"); }
inline QString titleVisit() { return QStringLiteral(" (%1)"); }
inline QString titleSeparator() { return QStringLiteral(" - "); }
inline QString modifiedMark() { return QStringLiteral("[*]"); }
inline QString interfaceLocation() { return QStringLiteral("/html/kestrova.html"); }
// The page as prepared for print holds one sheet after another; this leaves the first.
inline QString firstSheetOnlyStyle()
{
    return QStringLiteral(".p-sheet ~ .p-sheet { display: none !important; }"
                          " .p-sheet { break-after: auto !important; }");
}
// The page's parts that the print style sheet hides, and its scripts.
inline QString unprintedParts() { return QStringLiteral(".app, .toast, .skip-link, #liveRegion, script"); }
inline QString missingInterface()
{
    return QStringLiteral("Kestrova cannot start: its forms are missing.\n\n%1 was not found.\n\n"
                          "Reinstall Kestrova or ask your IT support.");
}
inline QString theFolder(const QString& path) { return QStringLiteral("The folder %1").arg(path); }
inline QString theFile(const QString& path) { return QStringLiteral("The file %1").arg(path); }
// The records folder the clinic chose, while it cannot be reached (a share not connected).
inline QString recordsFolderUnreachable()
{
    return QStringLiteral("The records folder cannot be reached:\n\n%1\n\nIt may be on a drive or a network "
                          "share that is not connected. Kestrova keeps no records anywhere else until you choose "
                          "another folder.%2\n\nConnect the folder and choose Retry, or choose another folder.");
}
inline QString recordNotSavedYet() { return QStringLiteral("\n\nThe record has not been saved."); }
inline QStringList recordsFolderUnreachableAnswers()
{
    return {QStringLiteral("&Retry"), QStringLiteral("Choose &Folder..."), QStringLiteral("&Cancel")};
}
inline QString recordsFolderTitle() { return QStringLiteral("Choose Records Folder"); }
inline QString recordsFolderNotKept()
{
    return QStringLiteral("The records folder was not changed: the choice could not be kept.\n\n%1");
}
inline QString changeRecordsFolder()
{
    return QStringLiteral("Keep records in this folder from now on?\n\n%1\n\nFind Record and Save use it "
                          "instead of %2. The records already there stay where they are.");
}
inline QStringList changeRecordsFolderAnswers()
{
    return {QStringLiteral("&Use This Folder"), QStringLiteral("&Cancel")};
}
inline QString formReloaded()
{
    return QStringLiteral("The form stopped responding and was reloaded as a new record.\n\n"
                          "No copy of unsaved work was waiting: changes made in the last seconds before it "
                          "stopped may be missing.");
}

inline QString formNotReloaded()
{
    return QStringLiteral("The form stopped responding several times in a row and was not reloaded.\n\n"
                          "Close Kestrova and start it again: the last copy of unsaved work comes back then.");
}

// Shown in the page: what came back, and from when.
inline QString workRestored(const QString& what, const QString& when)
{
    return QStringLiteral("Unsaved work on %1 from %2 was restored").arg(what, when);
}
// A name from outside (a file's) between isolates: no character in it reorders the text around it.
inline QString isolated(const QString& name) { return QChar(0x2068) + name + QChar(0x2069); }
inline QString aNewRecord() { return QStringLiteral("a new record"); }
inline QString fileChangedSince()
{
    return QStringLiteral(" as a new record: the file has changed on disk since. Save asks where to write it.");
}
inline QString fileGoneSince()
{
    return QStringLiteral(" as a new record: the file is no longer where it was. Save asks where to write it.");
}
inline QString reloadedWith() { return QStringLiteral("The form stopped responding and was reloaded. "); }
inline QString previousKept() { return QStringLiteral("The form you replaced had unsaved work. It is kept."); }
inline QString previousBack() { return QStringLiteral("The previous form is back."); }
inline QString namedFileSetAside(const QString& file)
{
    return QStringLiteral(" It takes the place of %1, named when Kestrova was started; open that file with "
                          "File > Open Record if you need it.").arg(file);
}
inline QString discarded()
{
    return QStringLiteral("The restored work was put away in File > Recovered Work.");
}
inline QString discardUndone() { return QStringLiteral("The restored work is back."); }
inline QString recoveredOpened(const QString& when)
{
    return QStringLiteral("Recovered work from %1 is on the form as a new record. Save asks where to write it.")
        .arg(when);
}
inline QString recoveredNotRead()
{
    return QStringLiteral("That recovered work could not be read.\n\n%1");
}
// File > Recovered Work
inline QString recoveredWorkTitle() { return QStringLiteral("Recovered Work"); }
inline QString recoveredWorkHint()
{
    return QStringLiteral("Forms that were replaced, discarded or closed without saving, newest first. "
                          "They are kept for %1 days, and the last %2 always. Open one to get it back as "
                          "a new record.");
}
inline QStringList recoveredWorkColumns()
{
    return {QStringLiteral("Patient"), QStringLiteral("Visit date"), QStringLiteral("File"), QStringLiteral("Kept")};
}
inline QString recoveredWorkOpen() { return QStringLiteral("&Open"); }
inline QString recoveredWorkCancel() { return QStringLiteral("&Cancel"); }
inline QString noFile() { return QStringLiteral("(new record)"); }
inline QString unnamedPatient() { return QStringLiteral("(no name)"); }
inline QString unreadableCopy()
{
    return QStringLiteral("A recovery copy of unsaved work could not be read. It was set aside, not deleted:\n\n%1");
}
// The page's own notes, run with the text in nativeBuffer.
inline QString showNoteScript(const QString& kind)
{
    return QStringLiteral("showRecoveryNote(document.getElementById('nativeBuffer').value,'%1');").arg(kind);
}
// The page's journal of changes: started again (older reports are dropped), and the
// changes it has not reported yet handed over in nativeBuffer, one per line.
// Throws unless the document is the forms page, the only one with a record journal.
inline QString formsPageScript()
{
    return QStringLiteral("if(typeof kestrovaJournalStart!=='function')throw 0;");
}
inline QString startJournalScript(quint64 epoch)
{
    return QStringLiteral("if(window.kestrovaJournalStart)kestrovaJournalStart(%1);").arg(epoch);
}
inline QString takeChangesScript(quint64 epoch)
{
    return QStringLiteral("document.getElementById('nativeBuffer').value="
                          "window.kestrovaTakeChanges?kestrovaTakeChanges(%1):'';").arg(epoch);
}
inline QString copyNotWritten(const QString& cause)
{
    return QStringLiteral("Unsaved work could not be copied for recovery: %1 Kestrova tries again every few "
                          "seconds; save the record to be safe.")
        .arg(cause.isEmpty() ? QStringLiteral("the disk did not take it.") : cause.trimmed() + QStringLiteral("."));
}
inline QString copiesWrittenAgain() { return QStringLiteral("Unsaved work is copied for recovery again."); }
inline QString moreWorkWaiting(int count)
{
    return count == 1 ? QStringLiteral(" Unsaved work of one more closed window comes back at the next start.")
                      : QStringLiteral(" Unsaved work of %1 more closed windows comes back at the next starts.").arg(count);
}
inline QString workWaiting(int count)
{
    return count == 1 ? QStringLiteral("Unsaved work of a closed window comes back at the next start.")
                      : QStringLiteral("Unsaved work of %1 closed windows comes back at the next starts.").arg(count);
}
inline QString hideNoteScript() { return QStringLiteral("hideRecoveryNote();"); }
inline QString markUnsavedScript() { return QStringLiteral("markRecordUnsaved();"); }
inline QString visitDateFormat() { return QStringLiteral("MM/dd/yyyy"); }
inline QString snapshotTimeFormat() { return QStringLiteral("M/d/yyyy h:mm AP"); }

// The Registry worksheet's "Mark Reported": the local date and time goes in through the buffer.
inline QString markReportedScript()
{
    return QStringLiteral("markRegistryReported(document.getElementById('nativeBuffer').value);");
}
inline QString markReportedFailed()
{
    return QStringLiteral("The record could not be marked as reported to the National Registry: it holds no "
                          "MCSA-5875 report, or the form did not answer. Nothing was saved.");
}

inline QString markReportedReadOnly()
{
    return QStringLiteral("This record is open read-only, so it was not marked reported. Another desk has it "
                          "open: mark it reported once they have closed it, or choose Open Anyway.");
}

// Several desks on one records folder: who has a record open.
inline QString readOnlyTitle() { return QStringLiteral(" (read-only)"); }
inline QString readOnlyBandScript(bool readOnly)
{
    return QStringLiteral("if(window.showReadOnly)showReadOnly(%1);").arg(readOnly ? u"true" : u"false");
}
inline QString lockHolder(const QString& user, const QString& host)
{
    return user.isEmpty() ? QStringLiteral("Someone on %1").arg(host) : QStringLiteral("%1 on %2").arg(user, host);
}
inline QString unknownLockHolder() { return QStringLiteral("Another desk"); }
inline QString recordInUse()
{
    return QStringLiteral("%1 is open at another desk.\n\n%2 has had it open since %3.\n\n"
                          "Open it read-only (it can then only be saved under another name), or open it anyway? "
                          "Changes saved at both desks would overwrite each other.");
}
inline QStringList recordInUseAnswers()
{
    return {QStringLiteral("Open &Read-Only"), QStringLiteral("Open &Anyway"), QStringLiteral("&Cancel")};
}
inline QString savingRecordInUse()
{
    return QStringLiteral("%1 is open at another desk.\n\n%2 has had it open since %3. Saving here writes over "
                          "what they save, and their next save over this.\n\nSave anyway?");
}
inline QStringList savingRecordInUseAnswers() { return {QStringLiteral("Save &Anyway"), QStringLiteral("&Cancel")}; }

// A DOT exam's earlier visits: the driver key and the chosen file come out through the
// buffer; the answer goes in through it, emptied by the page as it reads it.
inline QString driverKeyScript() { return QStringLiteral("document.getElementById('nativeBuffer').value=kestrovaDriverKey();"); }
inline QString showEarlierDotScript()
{
    return QStringLiteral("(function(){var b=document.getElementById('nativeBuffer'),t=b.value;b.value='';showEarlierDot(t);})();");
}
inline QString earlierDotChoiceScript()
{
    return QStringLiteral("document.getElementById('nativeBuffer').value=kestrovaEarlierDotChoice();");
}
inline QString recordsIndexUnavailable()
{
    return QStringLiteral("the records index is not open. Earlier certificates can be typed from the driver's card.");
}

} // namespace ViewTexts
