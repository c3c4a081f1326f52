#include "view/CKestrovaView.h"

#include "host/Prompts.h"
#include "storage/RecordSummary.h"
#include "storage/TextFiles.h"
#include "view/RecordsFolderAccess.h"
#include "view/StorageTexts.h"
#include "view/ViewTexts.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <future>

namespace {

enum ChangedOnDiskAnswer { Overwrite, SaveAsNew, Cancel };
enum SaveChangesAnswer { SaveChanges, DontSave, CancelChanges };
enum ReplaceAnswer { Replace, DontReplace };

// "Doe, Jane (12/13/2026)": how a question names whose record it is about.
QString patientAndVisit(const RecordSummary& summary)
{
    const QDate date = QDate::fromString(summary.visitDate, Qt::ISODate);
    return StorageTexts::patientAndVisit(summary.hasPatient() ? summary.patientName() : StorageTexts::noPatientName(),
                                         date.isValid() ? date.toString(StorageTexts::visitDateFormat())
                                                        : StorageTexts::noVisitDate());
}

// "Save changes to Doe, Jane (12/13/2026)?", Save the default.
int askSaveChanges(const QString& recordText)
{
    return Prompts::ask(Prompts::Icon::Warning, StorageTexts::appName(),
                        StorageTexts::saveChanges().arg(patientAndVisit(RecordSummary::fromRecordText(recordText))),
                        StorageTexts::saveChangesAnswers(), CancelChanges, SaveChanges);
}

} // namespace

void CKestrovaView::NewRecord()
{
    if (!AskToSaveChanges())
        return;
    const bool kept = m_work.keepFormAsPrevious(false);
    ExecuteScript(StorageTexts::newRecordScript());
    DropRecordLock();
    m_session.setPath(QString());
    ApplyClinicDefaults(false);
    m_work.startCleanForm(QString(), FileStamp(), kept);
}

void CKestrovaView::OpenRecord()
{
    // Asked before the file is chosen, as every editor does: the answer may be to go
    // back and look at the form first.
    if (!AskToSaveChanges())
        return;
    Prompts::FileRequest request;
    request.folder = GetRecordsFolder();
    request.filter = StorageTexts::openFilter();
    request.defaultSuffix = StorageTexts::recordExtension();
    const QString path = Prompts::askFileName(request);
    if (path.isEmpty())
        return;
    openRecordFileNow(path);
}

void CKestrovaView::OpenRecordFile(const QString& path)
{
    if (AskToSaveChanges())
        openRecordFileNow(path);
}

void CKestrovaView::openRecordFileNow(const QString& path)
{
    RecordLock lock;
    bool readOnly = false;
    if (!ClaimRecordLock(path, lock, readOnly))
        return;
    // Taken before the read: should the file change in between, the next Save asks
    // rather than write over it.
    const FileStamp stamp = StampFile(path);
    QString text;
    QString cause;
    const auto fail = [&](const QString& why) {
        Prompts::showMessage(Prompts::Icon::Error, StorageTexts::appName(),
                             StorageTexts::withCause(StorageTexts::openFailed(), why, QDir::toNativeSeparators(path)));
    };
    if (!ReadUtf8File(path, text, &cause))
        return fail(cause);
    const bool kept = m_work.keepFormAsPrevious(false);
    // The record reaches the page only through the buffer; if the buffer could not be
    // filled, or the page refused the text, the form does not show this file, and
    // naming the file in the title would make the next Save overwrite it with
    // whatever the form holds.
    if (!WriteNativeBuffer(text))
        return fail(StorageTexts::bufferNotFilled());
    if (!ExecuteScript(StorageTexts::loadRecordScript()))
        return fail(StorageTexts::notARecord());
    m_session.setSummary(RecordSummary::fromRecordText(text));
    KeepRecordLock(std::move(lock), readOnly);
    m_work.startCleanForm(path, stamp, kept, text);
    emit recordFileUsed(path);
}

bool CKestrovaView::AskToSaveChanges()
{
    return askToSave(false);
}

bool CKestrovaView::ConfirmClose()
{
    return askToSave(true);
}

bool CKestrovaView::askToSave(bool closing)
{
    // Changes the page has not reported yet count too: typing just before the command.
    TakeSnapshot();
    if (!HasUnsavedWork())
        return true;
    QString text;
    // A form that cannot be read cannot be saved either; its last copy stays.
    if (!collectRecordText(text))
        return true;
    switch (askSaveChanges(text)) {
    case SaveChanges:
        SaveRecord(false);
        // A cancelled save dialog or a failed write leaves the form as it was.
        return !HasUnsavedWork();
    case DontSave:
        if (closing)
            m_work.putAsideOnClose(text);
        return true;
    default:
        return false;
    }
}

void CKestrovaView::NewVisitForPatient(const QString& recordPath)
{
    if (!AskToSaveChanges())
        return;
    QString source;
    if (recordPath.isEmpty()) {
        if (!readRecordText(source)) {
            Prompts::showMessage(Prompts::Icon::Error, StorageTexts::appName(), StorageTexts::collectFailed());
            return;
        }
    } else {
        QString cause;
        if (!ReadUtf8File(recordPath, source, &cause)) {
            Prompts::showMessage(Prompts::Icon::Error, StorageTexts::appName(),
                                 StorageTexts::withCause(StorageTexts::openFailed(), cause,
                                                         QDir::toNativeSeparators(recordPath)));
            return;
        }
    }
    const bool kept = m_work.keepFormAsPrevious(false);
    ExecuteScript(StorageTexts::newRecordScript());
    m_session.setPath(QString());
    ApplyClinicDefaults(false);
    // The patient's own employer wins over the defaults' employer.
    const bool carried = WriteNativeBuffer(source) && ExecuteScript(StorageTexts::carryPatientScript());
    if (!carried)
        Prompts::showMessage(Prompts::Icon::Error, StorageTexts::appName(), StorageTexts::nothingCarried());
    m_work.startCleanForm(QString(), FileStamp(), kept);
    // The carried patient is work of its own, never saved: a star, the save question on
    // Exit, and a recovery copy like any other change.
    if (carried)
        OnRecordChanged();
}

void CKestrovaView::SaveRecord(bool saveAs)
{
    // The file on disk is read for its stamp while the page collects the record, and the
    // text is hashed while it is checked and written: each is seconds for a large record.
    const QString stampedPath = !saveAs && !IsReadOnly() && m_session.base().isValid() ? m_session.path() : QString();
    std::future<FileStamp> onDiskStamp;
    if (!stampedPath.isEmpty())
        onDiskStamp = std::async(std::launch::async, StampFile, stampedPath);
    QString text;
    // When the collect script fails, the buffer still holds older text (the defaults,
    // or another record): never write that into the patient's file.
    if (!readRecordText(text)) {
        Prompts::showMessage(Prompts::Icon::Error, StorageTexts::appName(), StorageTexts::collectFailed());
        return;
    }
    std::future<QByteArray> fileHash = std::async(std::launch::async, [text] { return TextFiles::utf8FileHash(text); });
    const RecordSummary summary = RecordSummary::fromRecordText(text);

    QString target = m_session.path();
    bool askName = saveAs || target.isEmpty() || IsReadOnly();
    if (!askName && m_session.base().isValid()) {
        // Records live on shared folders: someone else may have saved this file since.
        FileStamp onDisk = target == stampedPath ? onDiskStamp.get() : StampFile(target);
        // A save elsewhere while the page collected shows in the file's size or time.
        const QFileInfo now(target);
        if (onDisk.isValid() && (now.size() != onDisk.size || now.lastModified().toUTC() != onDisk.modified))
            onDisk = StampFile(target);
        if (onDisk.isValid() && onDisk != m_session.base()) {
            const int answer = Prompts::ask(Prompts::Icon::Warning, StorageTexts::appName(),
                                            StorageTexts::changedOnDisk().arg(QFileInfo(target).fileName()),
                                            StorageTexts::changedOnDiskAnswers(), Cancel);
            if (answer == Cancel)
                return;
            askName = answer == SaveAsNew;
        }
    }
    if (askName) {
        Prompts::FileRequest request;
        request.save = true;
        // Never into another folder than the one the clinic chose: an unconnected share asks.
        request.folder = RecordsFolderAccess::reach(ViewTexts::recordNotSavedYet());
        if (request.folder.isEmpty())
            return;
        // Named after the patient and the visit, and free: a name every new record shared
        // made one "Yes" replace another patient's record.
        request.fileName = QFileInfo(UniqueRecordPath(request.folder, ProposedRecordFileName(summary))).fileName();
        request.filter = StorageTexts::saveFilter();
        request.defaultSuffix = StorageTexts::recordExtension();
        request.confirmOverwrite = false;
        target = Prompts::askFileName(request);
        if (target.isEmpty())
            return;
        if (QFileInfo::exists(target)) {
            // The question says whose record would go, read from the file itself.
            const QString fileName = QDir::toNativeSeparators(target);
            const RecordSummary other = RecordSummary::fromFile(target);
            const QString question = other.isRecord ? StorageTexts::replaceRecord().arg(fileName, patientAndVisit(other),
                                                                                  patientAndVisit(summary))
                                              : StorageTexts::replaceUnreadable().arg(fileName, patientAndVisit(summary));
            if (Prompts::ask(Prompts::Icon::Warning, StorageTexts::appName(), question, StorageTexts::replaceAnswers(),
                             DontReplace, DontReplace)
                != Replace)
                return;
        }
    }
    if (!MayWriteRecord(target))
        return;

    QString cause;
    const QByteArray hash = fileHash.get();
    Recovery().expectSave(target, hash);
    if (!WriteUtf8File(target, text, &cause)) {
        Prompts::showMessage(Prompts::Icon::Error, StorageTexts::appName(),
                             StorageTexts::withCause(StorageTexts::saveFailed(), cause, QDir::toNativeSeparators(target)));
        return;
    }
    HoldRecordLock(target);
    m_session.setPath(target);
    m_session.setNamedFile(QString());
    m_session.setSummary(summary);
    // Changes made after the collect above would be unsaved again; none can come in
    // between, as the waits take no user input. Reports of changes made before it that
    // are still on their way are dropped with the journal's new start.
    m_session.setBase(StampWrittenFile(target, hash));
    m_work.beginWork({target, m_session.base(), QDateTime::currentDateTimeUtc(), text}, false);
    UpdateFrameTitle();
    ExecuteScript(StorageTexts::recordSavedToast());
    emit recordFileUsed(target);
}
