#include "view/CKestrovaView.h"

#include "tools/About.h"
#include "view/CommandIds.h"
#include "view/PageCommands.h"

#include <QMetaObject>

bool CKestrovaView::OnBeforeNavigate2(const QString& url)
{
    if (!IsPageCommandUrl(url))
        return false;
    const QString command = PageCommandText(url);
    Post([this, command] { HandlePageCommand(command); });
    return true;
}

void CKestrovaView::HandlePageCommand(const QString& command)
{
    switch (LookUpPageCommand(command)) {
    case PageCommand::New: NewRecord(); break;
    case PageCommand::Open: OpenRecord(); break;
    case PageCommand::Save: SaveRecord(false); break;
    case PageCommand::SaveAs: SaveRecord(true); break;
    case PageCommand::PreviewCurrent: TakeSnapshot(); PrintJob(false, true); break;
    case PageCommand::PrintCurrent: TakeSnapshot(); PrintJob(false, false); break;
    case PageCommand::PreviewPacket: TakeSnapshot(); PrintJob(true, true); break;
    case PageCommand::PrintPacket: TakeSnapshot(); PrintJob(true, false); break;
    case PageCommand::DefaultsSave: SaveClinicDefaults(); break;
    case PageCommand::DefaultsApply: ApplyClinicDefaults(true); break;
    case PageCommand::Fake: FillTestData(); break;
    case PageCommand::Validate: ValidateRecord(); break;
    case PageCommand::About: ShowAbout(); break;
    case PageCommand::RestorePrevious: RestorePreviousForm(); break;
    case PageCommand::DiscardRecovered: DiscardRecoveredWork(); break;
    case PageCommand::UndoDiscard: UndoDiscard(); break;
    case PageCommand::DotLookup: LookUpEarlierDot(); break;
    case PageCommand::OpenEarlierDot: OpenEarlierDot(); break;
    case PageCommand::Exit:
        // Closed through the window's ordinary close path, after this command.
        if (m_frame)
            QMetaObject::invokeMethod(m_frame, "close", Qt::QueuedConnection);
        break;
    case PageCommand::None: break;
    }
}

void CKestrovaView::OnCommand(int commandId)
{
    switch (commandId) {
    case ID_FILE_NEW: NewRecord(); break;
    case ID_FILE_OPEN: OpenRecord(); break;
    case ID_FILE_SAVE: SaveRecord(false); break;
    case ID_FILE_SAVE_RECORD_AS: SaveRecord(true); break;
    case ID_FILE_NEW_VISIT: NewVisitForPatient(QString()); break;
    case ID_FILE_PRINT_PREVIEW: TakeSnapshot(); PrintJob(false, true); break;
    case ID_FILE_PRINT: TakeSnapshot(); PrintJob(false, false); break;
    case ID_FILE_PREVIEW_PACKET: TakeSnapshot(); PrintJob(true, true); break;
    case ID_FILE_PRINT_PACKET: TakeSnapshot(); PrintJob(true, false); break;
    case ID_TOOLS_VALIDATE: ValidateRecord(); break;
    case ID_TOOLS_APPLY_DEFAULTS: ApplyClinicDefaults(true); break;
    case ID_TOOLS_SAVE_DEFAULTS: SaveClinicDefaults(); break;
    case ID_TOOLS_FILL_TEST_DATA: FillTestData(); break;
    case ID_HELP_ABOUT: ShowAbout(); break;
    case ID_FILE_RECOVERED_WORK: ShowRecoveredWork(); break;
    default: break;
    }
}

void CKestrovaView::OnDocumentComplete(const QString&)
{
    // A page just loaded shows no read-only band yet.
    m_session.pageLoaded();
    showReadOnlyOnForm();
    // Work waiting to come back comes first: it replaces the new record, defaults and
    // all, and only a form with nothing to restore gets the defaults.
    if (m_work.hasPendingRestore()) {
        Post([this] { m_work.restorePending(); });
        return;
    }
    Post([this] {
        ApplyClinicDefaults(false);
        m_work.beginFromForm();
    });
}

void CKestrovaView::Post(std::function<void()> operation)
{
    m_queue.enqueue(std::move(operation));
    schedulePump();
}

bool CKestrovaView::IsIdle() const
{
    return m_queue.isEmpty() && !m_running && !m_pumpScheduled;
}

void CKestrovaView::schedulePump()
{
    if (m_pumpScheduled)
        return;
    m_pumpScheduled = true;
    // A posted call, not a timer (see pump()).
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pumpScheduled = false;
            pump();
        },
        Qt::QueuedConnection);
}

void CKestrovaView::pump()
{
    // A command that is running (inside a dialog of its own, say) finishes first.
    if (m_running || m_queue.isEmpty())
        return;
    // A command started inside another wait could stall it; start when the waits end.
    // Never retry from a timer: under the GLib dispatcher, a wait begun inside a timer's
    // dispatch never receives the engine's answer.
    if (m_host->isWaiting()) {
        connect(m_host, &WebHost::waitsEnded, this, &CKestrovaView::pump,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection | Qt::SingleShotConnection));
        return;
    }
    auto operation = m_queue.dequeue();
    m_running = true;
    operation();
    m_running = false;
    if (!m_queue.isEmpty())
        schedulePump();
}
