#include "view/UnsavedWorkKeeper.h"

#include "host/Prompts.h"
#include "storage/TextFiles.h"
#include "view/StorageTexts.h"
#include "view/RecordSession.h"
#include "view/RecoveredWorkDialog.h"
#include "view/ViewTexts.h"
#include "view/WorkForm.h"
#include "storage/RecoveryJournal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <climits>

using namespace Qt::StringLiterals;

namespace {

// A copy that cannot be written is tried again this often.
constexpr qint64 kRetryMs = 5000;

using Slot = RecoveryStore::Slot;

QString whenText(const QDateTime& time)
{
    return time.toLocalTime().toString(ViewTexts::snapshotTimeFormat());
}

} // namespace

UnsavedWorkKeeper::UnsavedWorkKeeper(RecordSession& session, WorkForm& form, QObject* parent)
    : QObject(parent), m_session(session), m_form(form)
{
    // Full copies are made from the last one and the journal, on the store's thread: the
    // form is never read for them.
    m_snapshotTimer.setInterval(30000);
    connect(&m_snapshotTimer, &QTimer::timeout, this, [this] {
        if (m_recovery && m_session.isUnsaved() && m_recovery->hasChangesSinceFullCopy())
            m_recovery->takeFullCopy();
    });
    m_snapshotTimer.start();
    m_watchTimer.setInterval(1000);
    connect(&m_watchTimer, &QTimer::timeout, this, &UnsavedWorkKeeper::watchCopies);
    m_watchTimer.start();
}

UnsavedWorkKeeper::~UnsavedWorkKeeper() = default;

RecoveryStore& UnsavedWorkKeeper::Recovery()
{
    if (!m_recovery)
        m_recovery = std::make_unique<RecoveryStore>(RecoveryStore::defaultFolder());
    return *m_recovery;
}

bool UnsavedWorkKeeper::takesReport(const QString& report) const
{
    // The page that came back after a crash is empty until the copy is back in it, and a
    // report from before the journal's last start is already in its ground.
    const qsizetype colon = report.indexOf(u':');
    return m_pendingRestore == PendingRestore::None && colon > 0
           && QStringView(report).first(colon).toULongLong() == m_epoch;
}

void UnsavedWorkKeeper::OnFieldChanged(const QString& report)
{
    if (!takesReport(report))
        return;
    const qsizetype colon = report.indexOf(u':');
    const QByteArray payload = QStringView(report).sliced(colon + 1).toUtf8();
    if (!RecoveryJournal::isChange(payload))
        return;
    if (!m_session.isUnsaved()) {
        m_session.setUnsaved(true);
        m_form.UpdateFrameTitle();
    }
    Recovery().change(payload);
}

void UnsavedWorkKeeper::OnRecordChanged()
{
    if (m_pendingRestore != PendingRestore::None)
        return;
    if (!m_session.isUnsaved()) {
        m_session.setUnsaved(true);
        m_form.UpdateFrameTitle();
    }
    Recovery().takeFullCopy(true);
}

bool UnsavedWorkKeeper::TakeSnapshot()
{
    if (m_pendingRestore != PendingRestore::None)
        return true;
    QString changes;
    if (!m_form.ExecuteScript(ViewTexts::takeChangesScript(m_epoch)) || !m_form.ReadNativeBuffer(changes))
        return false;
    for (const QString& line : changes.split(u'\n', Qt::SkipEmptyParts))
        OnFieldChanged(QString::number(m_epoch) + u':' + line);
    return true;
}

void UnsavedWorkKeeper::beginWork(const RecoverySnapshot& work, bool unsaved)
{
    ++m_epoch;
    m_form.ExecuteScript(ViewTexts::startJournalScript(m_epoch));
    m_session.setUnsaved(unsaved);
    Recovery().begin(work, unsaved);
}

void UnsavedWorkKeeper::beginFromForm()
{
    QString text;
    // Any other document has no record to begin from, and its buffer stays as it is.
    if (m_form.ExecuteScript(ViewTexts::formsPageScript()))
        m_form.collectRecordText(text);
    beginWork({m_session.path(), m_session.base(), QDateTime::currentDateTimeUtc(), text}, false);
}

void UnsavedWorkKeeper::FinishWork()
{
    TakeSnapshot();
    if (m_recovery)
        m_recovery->waitForWrites();
}

// A copy that could not be written is said once, with the cause, and tried again every
// few seconds until it is on disk; then that is said too.
void UnsavedWorkKeeper::watchCopies()
{
    if (!m_recovery)
        return;
    if (m_recovery->lastSaveSucceeded()) {
        if (m_copyFailureShown) {
            m_copyFailureShown = false;
            m_form.Post([this] {
                if (m_form.WriteNativeBuffer(ViewTexts::copiesWrittenAgain()))
                    m_form.ExecuteScript(ViewTexts::showNoteScript(u"note"_s));
            });
        }
        return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_lastRetryMs >= kRetryMs) {
        m_lastRetryMs = now;
        m_recovery->takeFullCopy();
    }
    if (m_copyFailureShown)
        return;
    m_copyFailureShown = true;
    const QString cause = m_recovery->lastError();
    m_form.Post([this, cause] {
        if (m_form.WriteNativeBuffer(ViewTexts::copyNotWritten(cause)))
            m_form.ExecuteScript(ViewTexts::showNoteScript(u"failure"_s));
    });
}

// The form is about to be replaced: its unsaved work (or, with evenIfSaved, the record
// as it stands) becomes the one step back. True when something was kept.
bool UnsavedWorkKeeper::keepFormAsPrevious(bool evenIfSaved)
{
    TakeSnapshot();
    if (!m_session.isUnsaved() && !(evenIfSaved && !m_session.path().isEmpty()))
        return false;
    if (m_session.isUnsaved()) {
        QString text;
        if (m_form.collectRecordText(text))
            keepInHistory(text);
    }
    Recovery().keepCurrentAsPrevious();
    return true;
}

void UnsavedWorkKeeper::startCleanForm(const QString& path, const FileStamp& base, bool keptPrevious, const QString& text)
{
    QString ground = text;
    if (ground.isNull())
        m_form.collectRecordText(ground);
    m_session.setBase(base);
    m_session.setPath(path);
    m_session.setNamedFile(QString());
    beginWork({path, base, QDateTime::currentDateTimeUtc(), ground}, false);
    m_form.UpdateFrameTitle();
    if (keptPrevious && m_form.WriteNativeBuffer(ViewTexts::previousKept()))
        m_form.ExecuteScript(ViewTexts::showNoteScript(u"previous"_s));
    else
        m_form.ExecuteScript(ViewTexts::hideNoteScript());
}

// Puts a copy back on the form. The title names the copy's file only while that file
// is as the work found it; otherwise a plain Save would write over someone's newer work.
bool UnsavedWorkKeeper::restoreSnapshot(const RecoverySnapshot& snapshot, bool& sameFile)
{
    if (!m_form.WriteNativeBuffer(snapshot.text) || !m_form.ExecuteScript(StorageTexts::loadRecordScript()))
        return false;
    m_form.ExecuteScript(ViewTexts::markUnsavedScript());
    sameFile = !snapshot.recordPath.isEmpty() && snapshot.base.isValid()
               && StampFile(snapshot.recordPath) == snapshot.base;
    if (sameFile)
        m_session.holdLock(snapshot.recordPath);
    else
        m_session.dropLock();
    m_session.setPath(sameFile ? snapshot.recordPath : QString());
    m_session.setBase(sameFile ? snapshot.base : FileStamp());
    m_session.setUnsaved(true);
    m_session.setNamedFile(QString());
    m_session.setSummary(RecordSummary::fromRecordText(snapshot.text));
    m_form.UpdateFrameTitle();
    beginWork({m_session.path(), m_session.base(), snapshot.takenAt, snapshot.text}, true);
    return true;
}

void UnsavedWorkKeeper::reportUnreadableCopy(const QString& where)
{
    Prompts::showMessage(Prompts::Icon::Warning, ViewTexts::appName(),
                         ViewTexts::unreadableCopy().arg(QDir::toNativeSeparators(where)));
}

void UnsavedWorkKeeper::RestoreUnsavedWorkOnLoad()
{
    m_pendingRestore = PendingRestore::Startup;
}

bool UnsavedWorkKeeper::hasPendingRestore() const
{
    return m_pendingRestore != PendingRestore::None;
}

// Brings back the copy in this program's folder; true when the form holds it now.
bool UnsavedWorkKeeper::restoreCurrent(RecoverySnapshot& snapshot, bool& sameFile)
{
    QString aside;
    RecoveryStore::Loaded loaded = Recovery().exists(Slot::Current) ? Recovery().load(Slot::Current, snapshot, &aside)
                                                                     : RecoveryStore::Loaded::None;
    if (loaded == RecoveryStore::Loaded::Ok && savedBeforeTheEnd(snapshot)) {
        Recovery().remove(Slot::Current);
        return false;
    }
    if (loaded == RecoveryStore::Loaded::Ok && !restoreSnapshot(snapshot, sameFile)) {
        aside = Recovery().setAside(Slot::Current);
        loaded = RecoveryStore::Loaded::Unreadable;
    }
    if (loaded == RecoveryStore::Loaded::Unreadable)
        reportUnreadableCopy(aside);
    return loaded == RecoveryStore::Loaded::Ok;
}

// The program went while saving this work. Once that save is whole on disk, the file is
// the work's ground: the copy comes back over it, or, holding nothing the file lacks,
// not at all.
bool UnsavedWorkKeeper::savedBeforeTheEnd(RecoverySnapshot& snapshot)
{
    const InterruptedSave save = Recovery().interruptedSave();
    if (save.recordPath.isEmpty())
        return false;
    const FileStamp onDisk = StampFile(save.recordPath);
    if (!onDisk.isValid() || onDisk.hash != save.hash)
        return false;
    QString saved;
    if (ReadUtf8File(save.recordPath, saved) && RecoveryJournal::sameRecord(saved, snapshot.text))
        return true;
    snapshot.recordPath = save.recordPath;
    snapshot.base = onDisk;
    return false;
}

void UnsavedWorkKeeper::restorePending()
{
    const PendingRestore reason = m_pendingRestore;
    m_pendingRestore = PendingRestore::None;
    if (reason == PendingRestore::None)
        return;
    bringBackWork(reason);
    // After the work is back: forms gone programs replaced are no work that waits, and
    // go to File > Recovered Work.
    if (reason == PendingRestore::Startup)
        Recovery().keepReplacedForms([this](const RecoverySnapshot& form) { return !History().add(form).isEmpty(); });
}

void UnsavedWorkKeeper::bringBackWork(PendingRestore reason)
{
    RecoverySnapshot snapshot;
    bool sameFile = false;
    const QString namedFile = m_session.namedFile();
    bool restored = restoreCurrent(snapshot, sameFile);
    // At start-up, the unsaved work of one program that is gone comes back here (a live
    // one's stays its own); work that cannot come back gives way to the next one's.
    int stillWaiting = 0;
    for (int before = INT_MAX;
         reason == PendingRestore::Startup && !restored && Recovery().adoptGoneInstance(&stillWaiting);
         before = stillWaiting) {
        restored = restoreCurrent(snapshot, sameFile);
        // Nothing moved: the next try would meet the same copies.
        if (stillWaiting >= before)
            break;
    }
    if (!restored) {
        m_form.ApplyClinicDefaults(false);
        beginFromForm();
        if (reason == PendingRestore::AfterCrash)
            Prompts::showMessage(Prompts::Icon::Error, ViewTexts::appName(), ViewTexts::formReloaded());
        if (stillWaiting > 0 && m_form.WriteNativeBuffer(ViewTexts::workWaiting(stillWaiting)))
            m_form.ExecuteScript(ViewTexts::showNoteScript(u"note"_s));
        return;
    }

    const QString what = snapshot.recordPath.isEmpty() ? ViewTexts::aNewRecord()
                                                       : ViewTexts::isolated(QFileInfo(snapshot.recordPath).fileName());
    QString note = ViewTexts::workRestored(what, whenText(snapshot.takenAt));
    if (snapshot.recordPath.isEmpty() || sameFile)
        note += u"."_s;
    else
        note += QFileInfo::exists(snapshot.recordPath) ? ViewTexts::fileChangedSince() : ViewTexts::fileGoneSince();
    if (reason == PendingRestore::AfterCrash)
        note.prepend(ViewTexts::reloadedWith());
    if (!namedFile.isEmpty())
        note += ViewTexts::namedFileSetAside(QFileInfo(namedFile).fileName());
    if (stillWaiting > 0)
        note += ViewTexts::moreWorkWaiting(stillWaiting);
    if (m_form.WriteNativeBuffer(note))
        m_form.ExecuteScript(ViewTexts::showNoteScript(u"restored"_s));
}

void UnsavedWorkKeeper::RestorePreviousForm()
{
    RecoverySnapshot previous;
    QString aside;
    switch (Recovery().load(Slot::Previous, previous, &aside)) {
    case RecoveryStore::Loaded::None:
        return;
    case RecoveryStore::Loaded::Unreadable:
        reportUnreadableCopy(aside);
        return;
    case RecoveryStore::Loaded::Ok:
        break;
    }
    // One step back, not a loss: unsaved work on the form now takes the previous place.
    TakeSnapshot();
    const bool keepCurrent = m_session.isUnsaved();
    bool sameFile = false;
    if (keepCurrent)
        Recovery().keepCurrentAsPrevious();
    if (!restoreSnapshot(previous, sameFile)) {
        // The form still holds its own work; the copy it came from goes aside.
        if (!keepCurrent)
            reportUnreadableCopy(Recovery().setAside(Slot::Previous));
        return;
    }
    if (!keepCurrent)
        Recovery().remove(Slot::Previous);
    if (m_form.WriteNativeBuffer(ViewTexts::previousBack()))
        m_form.ExecuteScript(ViewTexts::showNoteScript(u"note"_s));
}

// Asks nothing: the work goes to the history, the form goes back to the record's file
// (or a new record), and the bar offers Undo.
void UnsavedWorkKeeper::DiscardRecoveredWork()
{
    QString text;
    m_discarded.clear();
    if (m_form.collectRecordText(text))
        m_discarded = keepInHistory(text);
    const QString file = m_session.path();
    QString saved;
    const FileStamp stamp = file.isEmpty() ? FileStamp() : StampFile(file);
    if (!file.isEmpty() && ReadUtf8File(file, saved) && m_form.WriteNativeBuffer(saved)
        && m_form.ExecuteScript(StorageTexts::loadRecordScript())) {
        m_session.setSummary(RecordSummary::fromRecordText(saved));
        startCleanForm(file, stamp, false, saved);
    } else {
        m_form.ExecuteScript(StorageTexts::newRecordScript());
        m_session.dropLock();
        m_form.ApplyClinicDefaults(false);
        startCleanForm(QString(), FileStamp(), false);
    }
    if (!m_discarded.isEmpty() && m_form.WriteNativeBuffer(ViewTexts::discarded()))
        m_form.ExecuteScript(ViewTexts::showNoteScript(u"discarded"_s));
}

RecoveryHistory& UnsavedWorkKeeper::History()
{
    if (!m_history)
        m_history = std::make_unique<RecoveryHistory>(RecoveryHistory::defaultFolder());
    return *m_history;
}

QString UnsavedWorkKeeper::keepInHistory(const QString& text)
{
    QString error;
    const QString entry = History().add({m_session.path(), m_session.base(), QDateTime::currentDateTimeUtc(), text}, &error);
    // The form's own recovery copy is still there; the user must know this net failed.
    if (entry.isEmpty())
        Prompts::showMessage(Prompts::Icon::Warning, ViewTexts::appName(),
                             StorageTexts::historyNotKept().arg(error + u'\n'
                                                                + QDir::toNativeSeparators(History().folder())));
    return entry;
}

void UnsavedWorkKeeper::UndoDiscard()
{
    const QString entry = m_discarded;
    m_discarded.clear();
    RecoverySnapshot snapshot;
    if (entry.isEmpty() || !History().load(entry, snapshot) || !m_form.AskToSaveChanges())
        return;
    keepFormAsPrevious(false);
    bool sameFile = false;
    if (!restoreSnapshot(snapshot, sameFile))
        return;
    // Back on the form, and in its recovery copy: the history needs it no more.
    History().remove(entry);
    if (m_form.WriteNativeBuffer(ViewTexts::discardUndone()))
        m_form.ExecuteScript(ViewTexts::showNoteScript(u"note"_s));
}

void UnsavedWorkKeeper::ShowRecoveredWork()
{
    RecoveredWorkDialog dialog(History().list(), Prompts::owner());
    if (!Prompts::execDialog(dialog))
        return;
    const QString entry = dialog.chosenEntry();
    if (!entry.isEmpty())
        OpenRecoveredWork(entry);
}

void UnsavedWorkKeeper::OpenRecoveredWork(const QString& entryPath)
{
    RecoverySnapshot snapshot;
    if (!History().load(entryPath, snapshot)) {
        Prompts::showMessage(Prompts::Icon::Error, ViewTexts::appName(),
                             ViewTexts::recoveredNotRead().arg(QDir::toNativeSeparators(entryPath)));
        return;
    }
    if (!m_form.AskToSaveChanges())
        return;
    keepFormAsPrevious(false);
    // A new record, whatever file it came from: that file may hold newer work by now.
    snapshot.recordPath.clear();
    snapshot.base = FileStamp();
    bool sameFile = false;
    if (!restoreSnapshot(snapshot, sameFile)) {
        Prompts::showMessage(Prompts::Icon::Error, ViewTexts::appName(),
                             ViewTexts::recoveredNotRead().arg(QDir::toNativeSeparators(entryPath)));
        return;
    }
    const QString when = snapshot.takenAt.toLocalTime().toString(ViewTexts::snapshotTimeFormat());
    if (m_form.WriteNativeBuffer(ViewTexts::recoveredOpened(when)))
        m_form.ExecuteScript(ViewTexts::showNoteScript(u"note"_s));
}

// Don't Save on close: chosen not to come back at the next start, but never lost.
void UnsavedWorkKeeper::putAsideOnClose(const QString& text)
{
    keepInHistory(text);
    m_snapshotTimer.stop();
    m_session.setUnsaved(false);
    Recovery().remove(RecoveryStore::Slot::Current);
    m_form.UpdateFrameTitle();
}

void UnsavedWorkKeeper::onRendererRestarted()
{
    // The reloaded page holds a new record. The last copy of the unsaved work goes back
    // in once it has loaded; without one, the user is told at once.
    m_session.setUnsaved(false);
    ++m_epoch;
    forgetRecordFile();
    m_session.setBase(FileStamp());
    Recovery().waitForWrites();
    if (Recovery().exists(RecoveryStore::Slot::Current)) {
        m_pendingRestore = PendingRestore::AfterCrash;
        return;
    }
    m_form.Post([] {
        Prompts::showMessage(Prompts::Icon::Error, ViewTexts::appName(), ViewTexts::formReloaded());
    });
}

void UnsavedWorkKeeper::onRendererGaveUp()
{
    // The last copy stays on disk for the next start.
    m_pendingRestore = PendingRestore::None;
    m_session.setUnsaved(false);
    forgetRecordFile();
    m_form.Post([] {
        Prompts::showMessage(Prompts::Icon::Error, ViewTexts::appName(), ViewTexts::formNotReloaded());
    });
}

// The form that came back holds a new record, not the file's: a plain Save must ask
// for a file rather than write that form over the patient's record.
void UnsavedWorkKeeper::forgetRecordFile()
{
    m_session.dropLock();
    m_session.setPath(QString());
    m_form.UpdateFrameTitle();
}
