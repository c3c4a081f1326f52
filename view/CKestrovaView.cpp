#include "view/CKestrovaView.h"

#include "host/PagePrinter.h"
#include "host/Prompts.h"
#include "storage/PlainText.h"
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

CKestrovaView::CKestrovaView(QObject* parent) : QObject(parent), m_host(new WebHost(this))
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
    connect(m_host, &WebHost::rendererRestarted, this, &CKestrovaView::onRendererRestarted);
    connect(m_host, &WebHost::fieldChanged, this, &CKestrovaView::OnFieldChanged);
    connect(m_host, &WebHost::fieldChanged, this, &CKestrovaView::followFieldInTitle);
    m_host->printer().firstSheetOnlyStyle = ViewTexts::firstSheetOnlyStyle();
    m_host->printer().unprintedParts = ViewTexts::unprintedParts();
    // Full copies are made from the last one and the journal, on the store's thread: the
    // form is never read for them.
    m_snapshotTimer.setInterval(30000);
    connect(&m_snapshotTimer, &QTimer::timeout, this, [this] {
        if (m_recovery && m_unsaved && m_recovery->hasChangesSinceFullCopy())
            m_recovery->takeFullCopy();
    });
    m_snapshotTimer.start();
    m_watchTimer.setInterval(1000);
    connect(&m_watchTimer, &QTimer::timeout, this, &CKestrovaView::watchCopies);
    m_watchTimer.start();
    connect(m_host, &WebHost::rendererGaveUp, this, [this] {
        // The last copy stays on disk for the next start.
        m_pendingRestore = PendingRestore::None;
        m_unsaved = false;
        forgetRecordFile();
        Post([] {
            Prompts::showMessage(Prompts::Icon::Error, ViewTexts::appName(), ViewTexts::formNotReloaded());
        });
    });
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

namespace {

// Each part of the name in an isolate of its own, as on the page: no character in one
// reorders the other, the comma or the rest of the title, and none cuts the title.
QString titleName(const RecordSummary& summary)
{
    const QString last = PlainText::isolated(summary.lastName);
    const QString first = PlainText::isolated(summary.firstName);
    if (!last.isEmpty() && !first.isEmpty())
        return last + u", "_s + first;
    return last.isEmpty() ? first : last;
}

} // namespace

// One form for every state: the patient, the visit date and the file, then the program.
void CKestrovaView::UpdateFrameTitle()
{
    QString title = m_summary.hasPatient() ? titleName(m_summary) : ViewTexts::newRecordTitle();
    const QDate visit = QDate::fromString(m_summary.visitDate, Qt::ISODate);
    if (visit.isValid())
        title += ViewTexts::titleVisit().arg(visit.toString(ViewTexts::visitDateFormat()));
    const QString file = m_strRecordPath.isEmpty() ? m_namedFile : m_strRecordPath;
    if (!file.isEmpty())
        title += ViewTexts::titleSeparator() + PlainText::isolated(QFileInfo(file).fileName());
    if (m_readOnly)
        title += ViewTexts::readOnlyTitle();
    title = ViewTexts::literalTitle(title) + ViewTexts::modifiedMark() + ViewTexts::titleSeparator()
            + ViewTexts::appName();
    if (m_frame) {
        m_frame->setProperty("windowTitle", title);
        m_frame->setProperty("windowModified", m_unsaved);
    }
    showReadOnlyOnForm();
}

// Queued: the title may change inside an engine notification, where no script runs.
void CKestrovaView::showReadOnlyOnForm()
{
    if (m_readOnly == m_readOnlyShown)
        return;
    m_readOnlyShown = m_readOnly;
    Post([this] { ExecuteScript(ViewTexts::readOnlyBandScript(m_readOnlyShown)); });
}

// The page reports each change as "<epoch>:[path, value]" within a quarter second of the
// typing; the same report goes to the recovery journal (OnFieldChanged).
void CKestrovaView::followFieldInTitle(const QString& report)
{
    const qsizetype colon = report.indexOf(u':');
    if (m_pendingRestore != PendingRestore::None || colon <= 0
        || QStringView(report).first(colon).toULongLong() != m_epoch)
        return;
    const QJsonArray change = QJsonDocument::fromJson(QStringView(report).sliced(colon + 1).toUtf8()).array();
    const QString path = change.at(0).toString();
    const QString value = change.at(1).toString();
    RecordSummary summary = m_summary;
    if (path == u"patient.lastName"_s)
        summary.lastName = value.simplified();
    else if (path == u"patient.firstName"_s)
        summary.firstName = value.simplified();
    else if (path == u"visit.examDate"_s)
        summary.visitDate = QDate::fromString(value, Qt::ISODate).isValid() ? value : QString();
    else
        return;
    if (summary.lastName == m_summary.lastName && summary.firstName == m_summary.firstName
        && summary.visitDate == m_summary.visitDate)
        return;
    m_summary = summary;
    UpdateFrameTitle();
}

void CKestrovaView::SetNamedFile(const QString& path)
{
    m_namedFile = path;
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

void CKestrovaView::onRendererRestarted()
{
    // The reloaded page holds a new record. The last copy of the unsaved work goes back
    // in once it has loaded; without one, the user is told at once.
    m_unsaved = false;
    ++m_epoch;
    forgetRecordFile();
    m_base = FileStamp();
    Recovery().waitForWrites();
    if (Recovery().exists(RecoveryStore::Slot::Current)) {
        m_pendingRestore = PendingRestore::AfterCrash;
        return;
    }
    Post([] {
        Prompts::showMessage(Prompts::Icon::Error, ViewTexts::appName(), ViewTexts::formReloaded());
    });
}

// The form that came back holds a new record, not the file's: a plain Save must ask
// for a file rather than write that form over the patient's record.
void CKestrovaView::forgetRecordFile()
{
    DropRecordLock();
    m_strRecordPath.clear();
    UpdateFrameTitle();
}
