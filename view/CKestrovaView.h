#pragma once

#include "host/WebHost.h"
#include "view/EarlierDotVisits.h"
#include "view/RecordSession.h"
#include "view/UnsavedWorkKeeper.h"
#include "view/WorkForm.h"

#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// The program's only view: it shows the forms page, runs the menu's and the page's
// commands one at a time, and carries each of them out with the open record
// (RecordSession) and the keeper of its unsaved work (UnsavedWorkKeeper).
class CKestrovaView : public QObject, public WorkForm
{
    Q_OBJECT

public:
    explicit CKestrovaView(QObject* parent = nullptr);
    ~CKestrovaView() override;

    QWidget* widget() const;
    WebHost* host() const;
    // The main window: its title follows the record, and "exit" closes it.
    void setFrame(QObject* frame);

    // Page loading and title
    void OnInitialUpdate();
    bool LoadHtmlInterface();
    bool LoadHtmlInterfaceFrom(const QString& executableFolder);
    void UpdateFrameTitle() override;
    // The file named when the program was started: shown in the title, not loaded, until
    // the first New, Open, Save or restored work.
    void SetNamedFile(const QString& path);

    // Script bridge
    bool ExecuteScript(const QString& script) override;
    WebHost::BufferState FindNativeBuffer();
    bool WriteNativeBuffer(const QString& text) override;
    bool ReadNativeBuffer(QString& text) override;

    // Command routing. Page commands and menu commands run one at a time, in the
    // order they arrived, never inside an engine notification.
    bool OnBeforeNavigate2(const QString& url);
    void HandlePageCommand(const QString& command);
    void OnCommand(int commandId);
    void OnDocumentComplete(const QString& url);
    void Post(std::function<void()> operation) override;
    bool IsIdle() const;

    // Records
    void NewRecord();
    void OpenRecord();
    // Opens that file in the form, asking first about unsaved work.
    void OpenRecordFile(const QString& path);
    // Opens the record (unless the form shows it already, saved), ticks "Reported to the
    // National Registry" with the local date and time, and saves it. True when saved.
    bool MarkReportedToRegistry(const QString& path);
    void SaveRecord(bool saveAs);
    // Before the form is replaced: asks whether to save its unsaved work (Save, Don't
    // Save, Cancel). True when the caller may go on; unsaved work then goes to the
    // history when the form is replaced.
    bool AskToSaveChanges() override;
    // Before the window closes: the same question; Don't Save keeps the work in the
    // history instead of bringing it back at the next start. True to close.
    bool ConfirmClose();
    // A new record dated today carrying over the patient, employer and job, licence and
    // employee ID of the record in `recordPath`, or of the form when it is empty.
    void NewVisitForPatient(const QString& recordPath);

    // Several desks on one folder: the open record's lock file. Claim asks the user when
    // another desk has the file (false: do not open it); a read-only record saves only
    // under another name. MayWrite asks before writing a file another desk has open.
    bool ClaimRecordLock(const QString& path, RecordLock& lock, bool& readOnly);
    void KeepRecordLock(RecordLock&& lock, bool readOnly);
    void HoldRecordLock(const QString& path);
    void DropRecordLock();
    bool MayWriteRecord(const QString& target);
    bool IsReadOnly() const;

    // A DOT exam's driver: the page asks for the driver's earlier DOT visits in the records
    // index (kiv:dotlookup) and opens one of them (kiv:openearlierdot). The index is the
    // records desk's, handed in by the main window; without one the page is told so.
    void setRecordIndex(RecordIndex* index);
    void LookUpEarlierDot();
    void OpenEarlierDot();

    // Clinic defaults
    void SaveClinicDefaults();
    void ApplyClinicDefaults(bool showConfirmation) override;

    // Print, preview, validation, test data
    void PreparePrintJob(bool packet);
    void PrintJob(bool packet, bool preview);
    void ValidateRecord();
    void FillTestData();

    // Unsaved work (see UnsavedWorkKeeper).
    // The page's report of changed fields: "<epoch>:<JSON [path, value]>".
    void OnFieldChanged(const QString& report);
    // The whole record may have changed (test data, defaults applied): copied in full.
    void OnRecordChanged();
    // Every change the page has not reported yet goes to the journal now.
    bool TakeSnapshot();
    // Before close: the last copy, on disk before this returns.
    void FinishWork();
    // The next load of the page brings back the unsaved work of an earlier run, if any.
    void RestoreUnsavedWorkOnLoad();
    void RestorePreviousForm();
    void DiscardRecoveredWork();
    void UndoDiscard();
    // File > Recovered Work: the history, and one of its forms as a new unsaved form.
    void ShowRecoveredWork();
    void OpenRecoveredWork(const QString& entryPath);
    RecoveryHistory& History();
    bool HasUnsavedWork() const;
    RecoveryStore& Recovery();

    // Full path of the record file last opened or saved; empty for a new record.
    const QString& RecordPath() const;
    RecordSession& Session();

signals:
    // A record file was opened or saved.
    void recordFileUsed(const QString& path);

private:
    // The form's record as text, the buffer left empty; collect also lets the title
    // follow the patient it names.
    bool readRecordText(QString& text);
    bool collectRecordText(QString& text) override;
    void openRecordFileNow(const QString& path);
    bool askToSave(bool closing);
    void noteRecordText(const QString& text);
    // The page's read-only band follows the record's read-only state, as the title does.
    void showReadOnlyOnForm();
    // A reported change of the patient's name or the visit date shows in the title at once.
    void followFieldInTitle(const QString& report);
    void reportDefaultsProblem(bool asked, const QString& cause, const QString& path);

    void schedulePump();
    void pump();

    WebHost* m_host;
    QPointer<QObject> m_frame;
    QQueue<std::function<void()>> m_queue;
    bool m_running = false;
    bool m_pumpScheduled = false;
    RecordSession m_session;
    UnsavedWorkKeeper m_work;
    EarlierDotVisits m_earlierDot;
    bool m_defaultsProblemReported = false;
};
