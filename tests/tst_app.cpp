// The application shell: menu, titles, command line, missing page, exit.

#include "app/CKestrovaApp.h"
#include "app/CMainFrame.h"
#include "desk/DeskTexts.h"
#include "desk/DueListsWindow.h"
#include "desk/RecordsDesk.h"
#include "host/Prompts.h"
#include "storage/RecordIndex.h"
#include "storage/TextFiles.h"
#include "tests/EngineTest.h"
#include "view/CKestrovaView.h"
#include "view/CommandIds.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

class TestApp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void menuTable_data();
    void menuTable();
    void menuSeparatorsAndShortcuts();
    void titleSequence_data();
    void titleSequence();
    void unreadableCommandLineFile_data();
    void unreadableCommandLineFile();
    void engineThatCannotStart();
    void missingFormsEndTheStart_data();
    void missingFormsEndTheStart();
    void exitAsksNothing();
    void quitKeyExits();
    void recordsIndexStartsAfterTheFirstForm();
    void recordsFolderDialogHasItsTitle();
    void dueListPrintsBesideTheForm();
    void versionAndHelpPrintWithoutDisplay();

private:
    QTemporaryDir m_data;
};

void TestApp::init()
{
    QVERIFY(m_data.isValid());
    EngineTest::useScratchData(m_data.path());
    Prompts::clearTestRecords();
}

void TestApp::menuTable_data()
{
    QTest::addColumn<QString>("popup");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");

    struct Row { const char* popup; int position; const char* text; int id; const char* name; };
    const Row rows[] = {
        {"&File", 0, "&New Patient / Record\tCtrl+N", 57600, "ID_FILE_NEW"},
        {"&File", 1, "New &Visit for This Patient\tCtrl+Shift+N", 32782, "ID_FILE_NEW_VISIT"},
        {"&File", 2, "&Open Record...\tCtrl+O", 57601, "ID_FILE_OPEN"},
        {"&File", 3, "&Find Record...\tCtrl+F", 32784, "ID_FILE_FIND_RECORD"},
        {"&File", 5, "&Save\tCtrl+S", 57603, "ID_FILE_SAVE"},
        {"&File", 6, "Save &As...", 32774, "ID_FILE_SAVE_RECORD_AS"},
        {"&File", 7, "Recovered &Work...", 32781, "ID_FILE_RECOVERED_WORK"},
        {"&File", 9, "Recor&ds Folder...", 32783, "ID_FILE_RECORDS_FOLDER"},
        {"&File", 11, "Print Pr&eview Current Form", 57609, "ID_FILE_PRINT_PREVIEW"},
        {"&File", 12, "&Print Current Form...\tCtrl+P", 57607, "ID_FILE_PRINT"},
        {"&File", 13, "Preview &Complete Packet", 32779, "ID_FILE_PREVIEW_PACKET"},
        {"&File", 14, "Print Complete Packe&t...", 32780, "ID_FILE_PRINT_PACKET"},
        {"&File", 16, "E&xit", 57665, "ID_APP_EXIT"},
        {"&Tools", 0, "&Validate Record", 32778, "ID_TOOLS_VALIDATE"},
        {"&Tools", 1, "&Apply Clinic Defaults", 32776, "ID_TOOLS_APPLY_DEFAULTS"},
        {"&Tools", 2, "&Save Clinic Defaults", 32775, "ID_TOOLS_SAVE_DEFAULTS"},
        {"&Tools", 3, "&Fill Test Data", 32777, "ID_TOOLS_FILL_TEST_DATA"},
        {"&Help", 0, "&About Kestrova", 32773, "ID_HELP_ABOUT"},
    };
    for (const Row& row : rows)
        QTest::newRow(row.name) << QString::fromUtf8(row.popup) << row.position << QString::fromUtf8(row.text)
                                << row.id << QString::fromUtf8(row.name);
}

void TestApp::menuTable()
{
    QFETCH(QString, popup);
    QFETCH(int, position);
    QFETCH(QString, text);
    QFETCH(int, id);
    QFETCH(QString, name);

    CKestrovaView view;
    CMainFrame frame(&view);
    QMenu* menu = nullptr;
    for (QAction* top : frame.menuBar()->actions()) {
        if (top->text() == popup)
            menu = top->menu();
    }
    QVERIFY(menu);
    const QList<QAction*> items = menu->actions();
    QVERIFY(position < items.size());
    QAction* item = items.at(position);
    QCOMPARE(item->text(), text);
    QCOMPARE(item->data().toInt(), id);
    QCOMPARE(item->objectName(), name);
    QVERIFY(item->isEnabled());
    QCOMPARE(frame.findChild<QAction*>(name), item);
}

void TestApp::menuSeparatorsAndShortcuts()
{
    CKestrovaView view;
    CMainFrame frame(&view);
    QStringList popups;
    for (QAction* top : frame.menuBar()->actions())
        popups << top->text();
    QCOMPARE(popups, (QStringList{u"&File"_s, u"&Tools"_s, u"&Help"_s}));

    const QList<QAction*> file = frame.menuBar()->actions().at(0)->menu()->actions();
    QCOMPARE(file.size(), 17);
    QCOMPARE(file.at(4)->menu()->objectName(), u"RecentRecords"_s);
    QVERIFY(file.at(8)->isSeparator());
    QVERIFY(file.at(10)->isSeparator());
    QVERIFY(file.at(15)->isSeparator());
    QCOMPARE(frame.menuBar()->actions().at(1)->menu()->actions().size(), 6);
    QCOMPARE(frame.menuBar()->actions().at(2)->menu()->actions().size(), 1);

    const QList<std::pair<int, QString>> keys = {
        {ID_FILE_NEW, u"Ctrl+N"_s}, {ID_FILE_OPEN, u"Ctrl+O"_s}, {ID_FILE_SAVE, u"Ctrl+S"_s}, {ID_FILE_PRINT, u"Ctrl+P"_s},
        {ID_FILE_NEW_VISIT, u"Ctrl+Shift+N"_s}, {ID_FILE_FIND_RECORD, u"Ctrl+F"_s}, {ID_APP_EXIT, u"Ctrl+Q"_s}};
    int withShortcut = 0;
    for (QAction* action : frame.findChildren<QAction*>()) {
        if (!action->shortcut().isEmpty())
            ++withShortcut;
    }
    QCOMPARE(withShortcut, int(keys.size()));
    for (const auto& [id, key] : keys)
        QCOMPARE(frame.action(id)->shortcut(), QKeySequence(key));
}

void TestApp::titleSequence_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::newRow("no argument") << false;
    QTest::newRow("file named on the command line") << true;
}

void TestApp::titleSequence()
{
    QFETCH(bool, withFile);
    {
        CKestrovaView view;
        CMainFrame frame(&view);
        // Created as "Kestrova Records", then renamed while it is made.
        QCOMPARE(frame.windowTitle(), u"Kestrova"_s);
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(u"Smith, John.kiv"_s);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not loaded");
    f.close();

    CKestrovaApp app;
    QStringList arguments{u"kestrova"_s};
    if (withFile)
        arguments << file;
    QVERIFY(app.InitInstance(arguments));
    CMainFrame* frame = app.MainFrame();
    QVERIFY(frame);
    QVERIFY(frame->isMaximized());
    QVERIFY(!frame->windowIcon().isNull());
    // One form from the start: the patient (none yet), the file, the program; the file
    // named on the command line is named, not loaded.
    QCOMPARE(frame->windowTitle(), withFile ? u"New record - Smith, John.kiv[*] - Kestrova"_s : u"New record[*] - Kestrova"_s);
    QVERIFY(!frame->isWindowModified());
    QVERIFY(app.View()->RecordPath().isEmpty());
    QVERIFY(Prompts::shownMessages().isEmpty());

    app.View()->Session().setPath(u"/records/Doe.kiv"_s);
    app.View()->UpdateFrameTitle();
    QCOMPARE(frame->windowHandle()->title(), u"New record - Doe.kiv - Kestrova"_s);
    // Qt's unsaved-changes mark must not eat part of a file's name.
    app.View()->Session().setPath(u"/records/Smith [*].kiv"_s);
    app.View()->UpdateFrameTitle();
    QCOMPARE(frame->windowHandle()->title(), u"New record - Smith [*].kiv - Kestrova"_s);
    app.ExitInstance(0);
}

void TestApp::unreadableCommandLineFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << u"no-such-record.kiv"_s;
    QTest::newRow("a folder") << u"folder.kiv"_s;
    QTest::newRow("a pipe") << u"pipe.kiv"_s; // opening it would wait for a writer for ever
}

void TestApp::unreadableCommandLineFile()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(u"folder.kiv"_s);
    QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(u"pipe.kiv"_s)).constData(), 0600) == 0);
    const QString path = dir.filePath(name);

    CKestrovaApp app;
    QVERIFY(!app.InitInstance({u"kestrova"_s, path}));
    QVERIFY(!app.MainFrame());
    QCOMPARE(app.StartExitCode(), 1);
    const QList<Prompts::ShownMessage> shown = Prompts::shownMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).icon, Prompts::Icon::Error);
    QCOMPARE(shown.at(0).caption, u"Kestrova"_s);
    QVERIFY2(shown.at(0).text.contains(path), qPrintable(shown.at(0).text));
}

void TestApp::engineThatCannotStart()
{
    qputenv("QTWEBENGINEPROCESS_PATH", "/nonexistent/QtWebEngineProcess");
    CKestrovaApp app;
    // The engine is checked before the command line, so its message is the one shown.
    const bool started = app.InitInstance({u"kestrova"_s, u"/nonexistent/record.kiv"_s});
    qunsetenv("QTWEBENGINEPROCESS_PATH");
    QVERIFY(!started);
    QVERIFY(!app.MainFrame());
    QCOMPARE(Prompts::shownMessages().size(), 1);
    QCOMPARE(Prompts::shownMessages().at(0).text,
             u"Windows could not initialize the browser component required by Kestrova."_s);
}

void TestApp::missingFormsEndTheStart_data()
{
    QTest::addColumn<bool>("withFolder");
    QTest::newRow("no html folder") << false;
    QTest::newRow("html folder without the page") << true;
}

// Without its forms the program says what is missing, where, and what to do, in a
// clinic's words, and ends: no window, and a failing exit code.
void TestApp::missingFormsEndTheStart()
{
    QFETCH(bool, withFolder);
    QTemporaryDir dir;
    if (withFolder)
        QVERIFY(QDir(dir.path()).mkdir(u"html"_s));
    const QString missing = withFolder ? u"The file %1/html/kestrova.html"_s.arg(dir.path())
                                       : u"The folder %1/html"_s.arg(dir.path());

    CKestrovaApp app;
    app.SetProgramFolder(dir.path());
    QVERIFY(!app.InitInstance({u"kestrova"_s}));
    QVERIFY(!app.MainFrame());
    QVERIFY(!app.View());
    QCOMPARE(app.StartExitCode(), 1);
    const QList<Prompts::ShownMessage> shown = Prompts::shownMessages();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).icon, Prompts::Icon::Error);
    QCOMPARE(shown.at(0).text, u"Kestrova cannot start: its forms are missing.\n\n%1 was not found.\n\n"
                               "Reinstall Kestrova or ask your IT support."_s.arg(missing));

    // The view alone, should the page go after the start: the same words, and the bridge
    // fails quietly with no page.
    Prompts::clearTestRecords();
    CKestrovaView view;
    QVERIFY(!view.LoadHtmlInterfaceFrom(dir.path()));
    QCOMPARE(EngineTest::messageTexts(),
             QStringList{u"Kestrova cannot start: its forms are missing.\n\nThe file %1/html/kestrova.html was not "
                         "found.\n\nReinstall Kestrova or ask your IT support."_s.arg(dir.path())});
    QVERIFY(!view.host()->hasDocument());
    QVERIFY(!view.ExecuteScript(u"1"_s));
    QString text = u"stale"_s;
    QVERIFY(!view.ReadNativeBuffer(text));
    QVERIFY(text.isEmpty());
}

void TestApp::exitAsksNothing()
{
    CKestrovaApp app;
    QVERIFY(app.InitInstance({u"kestrova"_s}));
    CMainFrame* frame = app.MainFrame();
    QSignalSpy loaded(app.View()->host(), &WebHost::documentComplete);
    QVERIFY(loaded.wait(60000));
    app.View()->ExecuteScript(u"fillTestData();"_s);

    frame->action(ID_APP_EXIT)->trigger();
    QVERIFY(!frame->isVisible());
    QVERIFY(Prompts::shownMessages().isEmpty());
    QVERIFY(Prompts::fileRequests().isEmpty());
    app.ExitInstance(0);
}

void TestApp::quitKeyExits()
{
    CKestrovaApp app;
    QVERIFY(app.InitInstance({u"kestrova"_s}));
    CMainFrame* frame = app.MainFrame();
    QSignalSpy loaded(app.View()->host(), &WebHost::documentComplete);
    QVERIFY(loaded.wait(60000));
    QVERIFY(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame->menuBar(), Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!frame->isVisible(), 30000);
    app.ExitInstance(0);
}

// Reading the records folder waits until the first form is up with its defaults, and
// then happens without being asked for.
void TestApp::recordsIndexStartsAfterTheFirstForm()
{
    const QString file = QDir(GetRecordsFolder()).filePath(u"startup-note.kiv"_s);
    QVERIFY(QDir().mkpath(GetRecordsFolder()));
    QVERIFY(WriteUtf8File(file, u"not a record"_s));
    CKestrovaApp app;
    QVERIFY(app.InitInstance({u"kestrova"_s}));
    RecordIndex* index = app.MainFrame()->desk()->index();
    QVERIFY(index->folder().isEmpty());
    QVERIFY(!index->isReady());
    QSignalSpy loaded(app.View()->host(), &WebHost::documentComplete);
    QVERIFY(loaded.wait(60000));
    QVERIFY(EngineTest::waitFor([&] { return app.View()->IsIdle(); }, 30000));
    QCOMPARE(index->folder(), QDir(GetRecordsFolder()).absolutePath());
    QVERIFY(index->waitForIdle());
    QCOMPARE(index->count(), 1);
    app.ExitInstance(0);
    QFile::remove(file);
}

void TestApp::recordsFolderDialogHasItsTitle()
{
    CKestrovaView view;
    CMainFrame frame(&view);
    frame.action(ID_FILE_RECORDS_FOLDER)->trigger();
    QCOMPARE(Prompts::fileRequests().size(), 1);
    QVERIFY(Prompts::fileRequests().constFirst().folderOnly);
    QCOMPARE(Prompts::fileRequests().constFirst().title, u"Choose Records Folder"_s);
}

// Print in the Due Lists window asks with the print dialog over that window and prints
// the list through the forms' printer, leaving the form as it was.
void TestApp::dueListPrintsBesideTheForm()
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed");
    CKestrovaApp app;
    QVERIFY(app.InitInstance({u"kestrova"_s}));
    CMainFrame* frame = app.MainFrame();
    QSignalSpy loaded(app.View()->host(), &WebHost::documentComplete);
    QVERIFY(loaded.wait(60000));
    QVERIFY(EngineTest::waitUntil([&] { return app.View()->IsIdle(); }));
    QVERIFY(app.View()->ExecuteScript(u"fillTestData();"_s));
    // The title follows the test patient once the page has reported both names.
    QVERIFY(EngineTest::waitUntil([&] { return app.View()->IsIdle() && frame->windowTitle().startsWith(u"TEST, Patient ("_s); }));
    const QString title = frame->windowTitle();
    const qsizetype loads = loaded.size();

    frame->showDueLists();
    DueListsWindow* window = frame->dueLists();
    const QString pdf = m_data.filePath(u"due-list.pdf"_s);
    QList<QWidget*> owners;
    Prompts::setDialogHandler([&](QDialog& dialog) {
        auto* printDialog = qobject_cast<QPrintDialog*>(&dialog);
        if (!printDialog)
            return false;
        owners << dialog.parentWidget();
        printDialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        printDialog->printer()->setOutputFileName(pdf);
        return true;
    });
    QPushButton* print = nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->text() == DeskTexts::printButton())
            print = button;
    }
    QVERIFY(print);
    print->click();
    QCOMPARE(owners, QList<QWidget*>{window});
    QCOMPARE(Prompts::owner(), frame);
    QVERIFY(Prompts::shownMessages().isEmpty());
    const QString printed = EngineTest::pdfText(pdf, 0, EngineTest::PdfOrder::AsWritten);
    QVERIFY2(printed.contains(DeskTexts::listNames().constFirst()) && printed.contains(DeskTexts::printNothing())
                 && printed.contains(u"Page 1 of 1"_s),
             qPrintable(printed));
    QVERIFY(EngineTest::waitUntil([&] { return app.View()->IsIdle(); }));
    QCOMPARE(frame->windowTitle(), title);
    QCOMPARE(loaded.size(), loads);
    app.ExitInstance(0);
}

void TestApp::versionAndHelpPrintWithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    const QString program = QStringLiteral(KESTROVA_BUILD_DIR "/kestrova");

    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, {u"--version"_s});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardOutput(), QByteArray("Kestrova 2.02\n"));

    process.start(program, {u"--help"_s});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    const QByteArray help = process.readAllStandardOutput();
    QVERIFY(help.contains("--version") && help.contains("[file]"));
}

int main(int argc, char** argv)
{
    return EngineTest::run<TestApp>(argc, argv);
}

#include "tst_app.moc"
