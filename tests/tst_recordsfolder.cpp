// A records folder the clinic chose that cannot be reached (a share not connected):
// said at start, at Save and at Find, and never quietly replaced by the local folder.

#include "app/CKestrovaApp.h"
#include "app/CMainFrame.h"
#include "desk/FindRecordDialog.h"
#include "desk/RecordsDesk.h"
#include "host/Prompts.h"
#include "storage/RecordIndex.h"
#include "storage/TextFiles.h"
#include "tests/EngineTest.h"
#include "view/CKestrovaView.h"
#include "view/CommandIds.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Button positions in the unreachable-folder question and in the change confirmation;
// setNextAnswer takes these indices.
enum Unreachable { Retry, ChooseFolder, Cancel };
enum Change { UseFolder, KeepFolder };

// The buttons the unreachable question must offer, in this order.
const QStringList UnreachableAnswers{u"&Retry"_s, u"Choose &Folder..."_s, u"&Cancel"_s};

// The *.kiv files anywhere under `folder`.
QStringList recordsUnder(const QString& folder)
{
    // Searches subfolders too, so one empty result proves that no record landed anywhere under the
    // scratch data, the local folder included.
    QStringList found;
    QDirIterator it(folder, {u"*.kiv"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

QList<Prompts::ShownMessage> unreachableQuestions()
{
    // Picks out the unreachable-folder questions by their opening sentence, leaving other messages
    // aside.
    QList<Prompts::ShownMessage> found;
    for (const Prompts::ShownMessage& shown : Prompts::shownMessages()) {
        if (shown.text.startsWith(u"The records folder cannot be reached:"_s))
            found << shown;
    }
    return found;
}

} // namespace

// Each test sets the records folder to a path under an empty mount-point directory, so the folder
// is missing while its parent exists.
class TestRecordsFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void saidAtStart();
    void saveNeverGoesElsewhere();
    void saveAfterChoosingAnotherFolder();
    void saveOnceTheShareIsBack();
    void findAsksFirst();
    void changingTheFolderIsConfirmed();

private:
    bool start(CKestrovaApp& app);

    // Kept for the whole run, since QSettings fixes its location once; m_data is renewed for each
    // test.
    QTemporaryDir m_config;
    std::unique_ptr<QTemporaryDir> m_data;
    QString m_share;
};

void TestRecordsFolder::initTestCase()
{
    // QSettings takes its folder once, at its first use; its file is named as the
    // program names it at start.
    QVERIFY(m_config.isValid());
    // Set before any QSettings use, so the settings land in the temporary folder on platforms that
    // honour XDG_CONFIG_HOME.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    QCoreApplication::setOrganizationName(u"Quorvane"_s);
    QCoreApplication::setApplicationName(u"Kestrova"_s);
}

void TestRecordsFolder::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(m_data->isValid());
    EngineTest::useScratchData(m_data->path());
    Prompts::clearTestRecords();
    // A share's mount point with nothing mounted on it: the folder under it is not there.
    QVERIFY(QDir(m_data->path()).mkpath(u"mnt/clinic-share"_s));
    m_share = m_data->filePath(u"mnt/clinic-share/Records"_s);
    // The folder is chosen but missing, which is the state every test starts from.
    SetRecordsFolder(m_share);
}

void TestRecordsFolder::cleanup()
{
    // The config folder lives across tests, so the chosen folder is cleared to keep it from
    // reaching the next test.
    SetRecordsFolder(QString());
    Prompts::clearTestRecords();
}

bool TestRecordsFolder::start(CKestrovaApp& app)
{
    // Starts the app, waits for the first document load and for idle, fills in test data, then
    // waits for idle again. Each step must succeed before the next one runs.
    if (!app.InitInstance({u"kestrova"_s}))
        return false;
    QSignalSpy loaded(app.View()->host(), &WebHost::documentComplete);
    return loaded.wait(EngineTest::TimeoutMs) && EngineTest::waitUntil([&] { return app.View()->IsIdle(); })
           && app.View()->ExecuteScript(u"fillTestData();"_s)
           && EngineTest::waitUntil([&] { return app.View()->IsIdle(); });
}

void TestRecordsFolder::saidAtStart()
{
    CKestrovaApp app;
    QVERIFY(start(app));
    // The question can appear after start returns, so the test waits for it.
    QVERIFY(EngineTest::waitUntil([] { return !unreachableQuestions().isEmpty(); }));
    const QList<Prompts::ShownMessage> asked = unreachableQuestions();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).icon, Prompts::Icon::Warning);
    QVERIFY2(asked.at(0).text.contains(QDir::toNativeSeparators(m_share)), qPrintable(asked.at(0).text));
    QCOMPARE(asked.at(0).answers, UnreachableAnswers);
    QCOMPARE(asked.at(0).defaultAnswer, int(Retry));
    // Cancel keeps the clinic's choice, for when the share is back.
    QCOMPARE(ChosenRecordsFolder(), QDir(m_share).absolutePath());
    // Nothing was created in the chosen folder's place.
    QVERIFY(!QFileInfo::exists(m_share));
    app.ExitInstance(0);
}

void TestRecordsFolder::saveNeverGoesElsewhere()
{
    CKestrovaApp app;
    QVERIFY(start(app));
    // The folder the app would otherwise fall back to under the scratch data.
    const QString local = m_data->filePath(u"Quorvane/Kestrova/Records"_s);
    // The startup question is cleared, so only the question raised by the save is counted.
    Prompts::clearTestRecords();
    // Were a file dialog opened, it would be answered with a record in the local folder.
    Prompts::setNextFileName(local + u"/quietly.kiv"_s);
    // No answer is queued, so the unreachable question is cancelled.
    app.View()->SaveRecord(false);

    const QList<Prompts::ShownMessage> asked = unreachableQuestions();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.at(0).text.contains(u"The record has not been saved."_s), qPrintable(asked.at(0).text));
    QCOMPARE(asked.at(0).answers, UnreachableAnswers);
    QVERIFY(Prompts::fileRequests().isEmpty());
    QCOMPARE(recordsUnder(m_data->path()), QStringList());
    QVERIFY(!QFileInfo::exists(m_share));
    QVERIFY(app.View()->RecordPath().isEmpty());
    app.ExitInstance(0);
}

void TestRecordsFolder::saveAfterChoosingAnotherFolder()
{
    CKestrovaApp app;
    QVERIFY(start(app));
    const QString other = m_data->filePath(u"other-share"_s);
    QVERIFY(QDir().mkpath(other));
    Prompts::clearTestRecords();
    // Choose Folder, then Cancel at its confirmation: asked again, then Choose Folder and Use This Folder.
    for (int answer : {int(ChooseFolder), int(KeepFolder), int(ChooseFolder), int(UseFolder)})
        Prompts::setNextAnswer(answer);
    // Three file answers: the folder for the first Choose Folder, the folder again for the second,
    // then the file name for the save dialog.
    Prompts::setNextFileName(other);
    Prompts::setNextFileName(other);
    Prompts::setNextFileName(other + u"/chosen.kiv"_s);
    app.View()->SaveRecord(false);

    QCOMPARE(unreachableQuestions().size(), 2);
    const QList<Prompts::FileRequest> requests = Prompts::fileRequests();
    QCOMPARE(requests.size(), 3);
    QVERIFY(requests.at(0).folderOnly);
    QCOMPARE(requests.at(0).title, u"Choose Records Folder"_s);
    // The dialog opens as near the missing folder as it can.
    QCOMPARE(requests.at(0).folder, QDir::toNativeSeparators(m_data->filePath(u"mnt/clinic-share"_s)));
    QVERIFY(requests.at(2).save);
    QCOMPARE(requests.at(2).folder, QDir::toNativeSeparators(other));
    // The folder confirmed with Use This Folder becomes the chosen one.
    QCOMPARE(ChosenRecordsFolder(), other);
    QCOMPARE(recordsUnder(m_data->path()), QStringList{other + u"/chosen.kiv"_s});
    QCOMPARE(app.View()->RecordPath(), other + u"/chosen.kiv"_s);
    // Find follows the folder the records now go to.
    QVERIFY(EngineTest::waitUntil([&] { return app.MainFrame()->desk()->index()->folder() == other; }));
    app.ExitInstance(0);
}

void TestRecordsFolder::saveOnceTheShareIsBack()
{
    CKestrovaApp app;
    QVERIFY(start(app));
    // Creating the share's folder makes it reachable before the save.
    QVERIFY(QDir().mkpath(m_share));
    Prompts::clearTestRecords();
    Prompts::setNextFileName(m_share + u"/back.kiv"_s);
    app.View()->SaveRecord(false);
    QVERIFY(unreachableQuestions().isEmpty());
    QCOMPARE(Prompts::fileRequests().size(), 1);
    QCOMPARE(Prompts::fileRequests().at(0).folder, QDir::toNativeSeparators(m_share));
    QCOMPARE(recordsUnder(m_data->path()), QStringList{m_share + u"/back.kiv"_s});
    app.ExitInstance(0);
}

void TestRecordsFolder::findAsksFirst()
{
    // Only a view and a frame are built, with no app start; init has already set the unreachable
    // folder.
    CKestrovaView view;
    CMainFrame frame(&view);
    frame.action(ID_FILE_FIND_RECORD)->trigger();
    QCOMPARE(unreachableQuestions().size(), 1);
    // No list of "0 found" over a folder that is not there.
    QVERIFY(!frame.desk()->findRecordDialog()->isVisible());

    // The due lists ask first as well, and are not created.
    frame.showDueLists();
    QCOMPARE(unreachableQuestions().size(), 2);
    QVERIFY(!frame.dueLists());

    // Once the share exists, Find opens with no new question, and its index points at the share.
    QVERIFY(QDir().mkpath(m_share));
    frame.action(ID_FILE_FIND_RECORD)->trigger();
    QCOMPARE(unreachableQuestions().size(), 2);
    QVERIFY(frame.desk()->findRecordDialog()->isVisible());
    QCOMPARE(frame.desk()->index()->folder(), m_share);
}

void TestRecordsFolder::changingTheFolderIsConfirmed()
{
    const QString other = m_data->filePath(u"other-share"_s);
    QVERIFY(QDir().mkpath(other));
    CKestrovaView view;
    CMainFrame frame(&view);

    // Only the folder picker is answered, so the confirmation counts as cancelled and the chosen
    // folder stays as it was.
    Prompts::setNextFileName(other);
    frame.action(ID_FILE_RECORDS_FOLDER)->trigger();
    QCOMPARE(Prompts::shownMessages().size(), 1);
    const Prompts::ShownMessage asked = Prompts::shownMessages().at(0);
    QVERIFY2(asked.text.startsWith(u"Keep records in this folder from now on?\n\n"_s + QDir::toNativeSeparators(other)),
             qPrintable(asked.text));
    // The confirmation names both the new folder and the current one.
    QVERIFY(asked.text.contains(QDir::toNativeSeparators(m_share)));
    QCOMPARE(asked.answers, (QStringList{u"&Use This Folder"_s, u"&Cancel"_s}));
    QCOMPARE(ChosenRecordsFolder(), QDir(m_share).absolutePath());

    Prompts::clearTestRecords();
    Prompts::setNextFileName(other);
    Prompts::setNextAnswer(UseFolder);
    frame.action(ID_FILE_RECORDS_FOLDER)->trigger();
    QCOMPARE(ChosenRecordsFolder(), other);
    QCOMPARE(frame.desk()->index()->folder(), other);
    // Nothing more is said: the user just chose it.
    QCOMPARE(Prompts::shownMessages().size(), 1);
}

// EngineTest::run drives the QtTest run for this class.
int main(int argc, char** argv)
{
    return EngineTest::run<TestRecordsFolder>(argc, argv);
}

#include "tst_recordsfolder.moc"
