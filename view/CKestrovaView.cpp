#include "view/CKestrovaView.h"

#include "host/PagePrinter.h"
#include "host/Prompts.h"
#include "view/StorageTexts.h"
#include "view/PageCommands.h"
#include "view/ViewTexts.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

using namespace Qt::StringLiterals;

CKestrovaView::CKestrovaView(QObject* parent)
    : QObject(parent), m_host(new WebHost(this)), m_work(m_session, *this)
{
    m_host->beforeNavigate = [this](const QString& url, bool) {
        // Commands count only while the window shows the page the view loaded (or one of
        // its frames): a document reached by a link, or a record's text, cannot save,
        // open or exit. Such a command is cancelled and goes unheard.
        if (IsPageCommandUrl(url) && !m_host->showsNavigatedPage())
            return true;
        return OnBeforeNavigate2(url);
    };
    connect(m_host, &WebHost::documentComplete, this,
            [this](const QUrl& url) { OnDocumentComplete(url.toString()); });
    connect(m_host, &WebHost::rendererRestarted, &m_work, &UnsavedWorkKeeper::onRendererRestarted);
    connect(m_host, &WebHost::fieldChanged, this, &CKestrovaView::OnFieldChanged);
    connect(m_host, &WebHost::fieldChanged, this, &CKestrovaView::followFieldInTitle);
    m_host->printer().firstSheetOnlyStyle = ViewTexts::firstSheetOnlyStyle();
    m_host->printer().unprintedParts = ViewTexts::unprintedParts();
    connect(m_host, &WebHost::rendererGaveUp, &m_work, &UnsavedWorkKeeper::onRendererGaveUp);
}

CKestrovaView::~CKestrovaView()
{
    m_host->beforeNavigate = nullptr;
}

QWidget* CKestrovaView::widget() const
{
    return m_host->widget();
}

WebHost* CKestrovaView::host() const
{
    return m_host;
}

void CKestrovaView::setFrame(QObject* frame)
{
    m_frame = frame;
}

void CKestrovaView::OnInitialUpdate()
{
    LoadHtmlInterface();
}

bool CKestrovaView::LoadHtmlInterface()
{
    return LoadHtmlInterfaceFrom(QCoreApplication::applicationDirPath());
}

bool CKestrovaView::LoadHtmlInterfaceFrom(const QString& executableFolder)
{
    if (executableFolder.isEmpty())
        return false;
    const QString path = QDir::toNativeSeparators(executableFolder + ViewTexts::interfaceLocation());
    if (!QFileInfo::exists(path)) {
        Prompts::showMessage(Prompts::Icon::Error, ViewTexts::appName(),
                             ViewTexts::missingInterface().arg(ViewTexts::theFile(path)));
        return false;
    }
    const QUrl url = QUrl::fromLocalFile(QDir::fromNativeSeparators(path));
    if (!url.isValid())
        return false;
    m_host->navigate(url);
    return true;
}

void CKestrovaView::UpdateFrameTitle()
{
    const QString title = m_session.titleText();
    if (m_frame) {
        m_frame->setProperty("windowTitle", title);
        m_frame->setProperty("windowModified", m_session.isUnsaved());
    }
    showReadOnlyOnForm();
}

// Queued: the title may change inside an engine notification, where no script runs.
void CKestrovaView::showReadOnlyOnForm()
{
    if (!m_session.readOnlyBandChanges())
        return;
    Post([this] { ExecuteScript(ViewTexts::readOnlyBandScript(m_session.readOnlyShown())); });
}

// The page reports each change as "<epoch>:[path, value]" within a quarter second of the
// typing; the same report goes to the recovery journal (OnFieldChanged).
void CKestrovaView::followFieldInTitle(const QString& report)
{
    if (!m_work.takesReport(report))
        return;
    const qsizetype colon = report.indexOf(u':');
    const QJsonArray change = QJsonDocument::fromJson(QStringView(report).sliced(colon + 1).toUtf8()).array();
    if (m_session.followField(change.at(0).toString(), change.at(1).toString()))
        UpdateFrameTitle();
}

void CKestrovaView::SetNamedFile(const QString& path)
{
    m_session.setNamedFile(path);
    UpdateFrameTitle();
}

bool CKestrovaView::ExecuteScript(const QString& script)
{
    return m_host->runScript(script);
}

WebHost::BufferState CKestrovaView::FindNativeBuffer()
{
    return m_host->bufferState();
}

bool CKestrovaView::WriteNativeBuffer(const QString& text)
{
    return m_host->writeBuffer(text);
}

bool CKestrovaView::ReadNativeBuffer(QString& text)
{
    return m_host->readBuffer(text);
}

bool CKestrovaView::readRecordText(QString& text)
{
    // Straight from the page, never through the buffer: a record set into and read out of
    // an element costs seconds for a large one.
    return m_host->readResult(StorageTexts::collectRecordExpression(), text);
}

bool CKestrovaView::collectRecordText(QString& text)
{
    if (!readRecordText(text))
        return false;
    noteRecordText(text);
    return true;
}

void CKestrovaView::noteRecordText(const QString& text)
{
    const RecordSummary summary = RecordSummary::fromRecordText(text);
    if (m_session.noteSummary(summary))
        UpdateFrameTitle();
}

const QString& CKestrovaView::RecordPath() const
{
    return m_session.path();
}

RecordSession& CKestrovaView::Session()
{
    return m_session;
}

bool CKestrovaView::ClaimRecordLock(const QString& path, RecordLock& lock, bool& readOnly)
{
    return m_session.claimLock(path, lock, readOnly);
}

void CKestrovaView::KeepRecordLock(RecordLock&& lock, bool readOnly)
{
    m_session.keepLock(std::move(lock), readOnly);
}

void CKestrovaView::HoldRecordLock(const QString& path)
{
    m_session.holdLock(path);
}

void CKestrovaView::DropRecordLock()
{
    m_session.dropLock();
}

bool CKestrovaView::MayWriteRecord(const QString& target)
{
    return m_session.mayWrite(target);
}

bool CKestrovaView::IsReadOnly() const
{
    return m_session.isReadOnly();
}

RecoveryStore& CKestrovaView::Recovery()
{
    return m_work.Recovery();
}

RecoveryHistory& CKestrovaView::History()
{
    return m_work.History();
}

bool CKestrovaView::HasUnsavedWork() const
{
    return m_session.isUnsaved();
}

void CKestrovaView::OnFieldChanged(const QString& report)
{
    m_work.OnFieldChanged(report);
}

void CKestrovaView::OnRecordChanged()
{
    m_work.OnRecordChanged();
}

bool CKestrovaView::TakeSnapshot()
{
    return m_work.TakeSnapshot();
}

void CKestrovaView::FinishWork()
{
    m_work.FinishWork();
}

void CKestrovaView::RestoreUnsavedWorkOnLoad()
{
    m_work.RestoreUnsavedWorkOnLoad();
}

void CKestrovaView::RestorePreviousForm()
{
    m_work.RestorePreviousForm();
}

void CKestrovaView::DiscardRecoveredWork()
{
    m_work.DiscardRecoveredWork();
}

void CKestrovaView::UndoDiscard()
{
    m_work.UndoDiscard();
}

void CKestrovaView::ShowRecoveredWork()
{
    m_work.ShowRecoveredWork();
}

void CKestrovaView::OpenRecoveredWork(const QString& entryPath)
{
    m_work.OpenRecoveredWork(entryPath);
}
