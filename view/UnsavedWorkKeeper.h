#pragma once

#include "storage/RecoveryHistory.h"
#include "storage/RecoveryStore.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class RecordSession;
class WorkForm;

// Unsaved work: each change the page reports goes to the recovery journal at once; a
// full copy is made now and then in the background, and before anything replaces or
// risks the form. Brings the work back after a crash or at the next start, keeps forms
// that are replaced in the history (File > Recovered Work), and offers Discard and Undo.
class UnsavedWorkKeeper : public QObject
{
    Q_OBJECT

public:
    UnsavedWorkKeeper(RecordSession& session, WorkForm& form, QObject* parent = nullptr);
    ~UnsavedWorkKeeper() override;

    RecoveryStore& Recovery();
    RecoveryHistory& History();

    // The page's report of changed fields: "<epoch>:<JSON [path, value]>".
    void OnFieldChanged(const QString& report);
    // True for a report of the form as it now stands: none while work waits to come back,
    // none from before the journal's last start.
    bool takesReport(const QString& report) const;
    // The whole record may have changed (test data, defaults applied): copied in full.
    void OnRecordChanged();
    // Every change the page has not reported yet goes to the journal now.
    bool TakeSnapshot();
    // Before close: the last copy, on disk before this returns.
    void FinishWork();

    // The journal starts again from `work`; changes the page reported before are dropped.
    void beginWork(const RecoverySnapshot& work, bool unsaved);
    // The journal's ground is the new form as it stands.
    void beginFromForm();
    bool keepFormAsPrevious(bool evenIfSaved);
    // The form holds a new record, an opened file or a saved one: `text` when given,
    // otherwise as the form has it.
    void startCleanForm(const QString& path, const FileStamp& base, bool keptPrevious,
                        const QString& text = QString());
    QString keepInHistory(const QString& text);
    // Don't Save on close: the work goes to the history instead of coming back at the
    // next start.
    void putAsideOnClose(const QString& text);

    // The next load of the page brings back the unsaved work of an earlier run, if any.
    void RestoreUnsavedWorkOnLoad();
    bool hasPendingRestore() const;
    void restorePending();
    void RestorePreviousForm();
    void DiscardRecoveredWork();
    void UndoDiscard();
    void ShowRecoveredWork();
    void OpenRecoveredWork(const QString& entryPath);

    void onRendererRestarted();
    void onRendererGaveUp();

private:
    enum class PendingRestore { None, Startup, AfterCrash };

    void watchCopies();
    bool restoreSnapshot(const RecoverySnapshot& snapshot, bool& sameFile);
    void bringBackWork(PendingRestore reason);
    bool restoreCurrent(RecoverySnapshot& snapshot, bool& sameFile);
    bool savedBeforeTheEnd(RecoverySnapshot& snapshot);
    void reportUnreadableCopy(const QString& where);
    void forgetRecordFile();

    RecordSession& m_session;
    WorkForm& m_form;
    std::unique_ptr<RecoveryStore> m_recovery;
    std::unique_ptr<RecoveryHistory> m_history;
    QTimer m_snapshotTimer;
    QTimer m_watchTimer;
    quint64 m_epoch = 0;
    bool m_copyFailureShown = false;
    qint64 m_lastRetryMs = 0;
    PendingRestore m_pendingRestore = PendingRestore::None;
    // The history entry Discard made, while Undo is offered.
    QString m_discarded;
};
