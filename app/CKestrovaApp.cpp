#include "app/CKestrovaApp.h"

#include "app/AppTexts.h"
#include "app/CKestrovaDoc.h"
#include "app/CMainFrame.h"
#include "host/EngineCheck.h"
#include "host/Prompts.h"
#include "host/ShortcutKeyFilter.h"
#include "storage/LeftoverSaves.h"
#include "storage/RecordLock.h"
#include "storage/TextFiles.h"
#include "tools/About.h"
#include "view/CKestrovaView.h"
#include "view/ViewTexts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>

using namespace Qt::StringLiterals;

CKestrovaApp::CKestrovaApp() = default;

CKestrovaApp::~CKestrovaApp()
{
    ExitInstance(0);
}

bool CKestrovaApp::InitInstance(const QStringList& arguments)
{
    QCoreApplication::setApplicationName(AppTexts::appName());
    QCoreApplication::setApplicationVersion(VersionText());
    QCoreApplication::setOrganizationName(u"Quorvane"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(AppTexts::commandLineDescription());
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(u"file"_s, u"A record file to name in the title (it is not loaded)."_s, u"[file]"_s);
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        m_startExitCode = 2;
        return false;
    }
    if (parser.isSet(help) || parser.isSet(version)) {
        const QString text = parser.isSet(help) ? parser.helpText()
                                                : AppTexts::appName() + u' ' + VersionText() + u'\n';
        std::fputs(qPrintable(text), stdout);
        std::fflush(stdout);
        m_startExitCode = 0;
        return false;
    }

    // Without its forms the window would stay blank: nothing to do but say what is gone.
    if (!FormsPagePresent())
        return false;

    if (!BrowserEngineAvailable()) {
        Prompts::showMessage(Prompts::Icon::Warning, AppTexts::appName(), AppTexts::engineUnavailable());
        return false;
    }

    m_doc = std::make_unique<CKestrovaDoc>();
    const QStringList files = parser.positionalArguments();
    if (!files.isEmpty()) {
        if (!m_doc->OnOpenDocument(files.constFirst())) {
            Prompts::showMessage(Prompts::Icon::Error, AppTexts::appName(),
                                 AppTexts::fileNotOpened().arg(QDir::toNativeSeparators(files.constFirst())));
            return false;
        }
    } else {
        m_doc->OnNewDocument();
    }

    m_keyFilter = std::make_unique<ShortcutKeyFilter>();
    qApp->installEventFilter(m_keyFilter.get());

    // Lets the desktop match the window to its menu entry.
    QGuiApplication::setDesktopFileName(u"org.quorvane.Kestrova"_s);
    m_view = std::make_unique<CKestrovaView>();
    m_frame = std::make_unique<CMainFrame>(m_view.get());
    Prompts::setOwner(m_frame.get());
    m_view->RestoreUnsavedWorkOnLoad();
    m_view->LoadHtmlInterfaceFrom(ProgramFolder());
    if (!files.isEmpty())
        m_view->SetNamedFile(files.constFirst());
    else
        m_view->UpdateFrameTitle();
    // Without a window manager (a bare X server) "maximised" is only a flag: give the
    // window the whole screen too.
    if (QScreen* screen = m_frame->screen())
        m_frame->setGeometry(screen->availableGeometry());
    m_frame->showMaximized();
    startHousekeepingAfterFirstForm();
    // Said at once, before anyone types a record that could not be saved where meant.
    if (!RecordsFolderReachable())
        QMetaObject::invokeMethod(m_frame.get(), [frame = m_frame.get()] { frame->reachRecordsFolder(); },
                                  Qt::QueuedConnection);
    ReportLeftoverSaves();
    // A crash leaves the open record's lock behind; this computer's are cleared now.
    RecordLock::clearStaleLocks(GetRecordsFolder());
    return true;
}

// What the first form does not need waits until it is up with its defaults: the view
// queues that work when the page completes, and this comes after it, so the engine's
// start has the processors to itself.
void CKestrovaApp::startHousekeepingAfterFirstForm()
{
    CKestrovaView* view = m_view.get();
    CMainFrame* frame = m_frame.get();
    QObject::connect(
        view->host(), &WebHost::documentComplete, frame,
        [view, frame] { view->Post([frame] { frame->startRecordsDesk(); }); }, Qt::SingleShotConnection);
}

QString CKestrovaApp::ProgramFolder() const
{
    return m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder;
}

void CKestrovaApp::SetProgramFolder(const QString& folder)
{
    m_programFolder = folder;
}

bool CKestrovaApp::FormsPagePresent() const
{
    const QFileInfo page(ProgramFolder() + ViewTexts::interfaceLocation());
    if (page.isFile())
        return true;
    const QString missing = QFileInfo(page.path()).isDir()
                                ? ViewTexts::theFile(QDir::toNativeSeparators(page.filePath()))
                                : ViewTexts::theFolder(QDir::toNativeSeparators(page.path()));
    Prompts::showMessage(Prompts::Icon::Error, AppTexts::appName(), ViewTexts::missingInterface().arg(missing));
    return false;
}

// Saves cut short by a stopped program leave their temporary copies beside the records.
// Those a later save replaced are removed; the others may hold the newest work, so the
// user is told where they are, once the window is up. Only copies written well before
// this start are looked at: another running copy of the program may be saving now.
void CKestrovaApp::ReportLeftoverSaves()
{
    const QStringList kept =
        LeftoverSaves::CleanUp(GetRecordsFolder(), QDateTime::currentDateTime().addSecs(-60));
    if (kept.isEmpty())
        return;
    QStringList paths;
    for (const QString& path : kept)
        paths << QDir::toNativeSeparators(path);
    const QString list = AppTexts::shortList(paths, QDir::toNativeSeparators(GetRecordsFolder()));
    QMetaObject::invokeMethod(
        m_frame.get(),
        [list] {
            Prompts::showMessage(Prompts::Icon::Warning, AppTexts::appName(), AppTexts::leftoverSaves().arg(list));
        },
        Qt::QueuedConnection);
}

int CKestrovaApp::ExitInstance(int exitCode)
{
    // The page and its view must go before the profile, and all of it before the
    // QApplication.
    if (m_keyFilter)
        qApp->removeEventFilter(m_keyFilter.get());
    m_frame.reset();
    m_view.reset();
    m_keyFilter.reset();
    return exitCode;
}

int CKestrovaApp::StartExitCode() const
{
    return m_startExitCode;
}

CMainFrame* CKestrovaApp::MainFrame() const
{
    return m_frame.get();
}

CKestrovaView* CKestrovaApp::View() const
{
    return m_view.get();
}
