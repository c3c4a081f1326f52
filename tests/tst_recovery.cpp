// Unsaved work comes back: after the program is killed, after a close, after a lost
// renderer, and one step back after New, Open or Test Data. A plain Save never writes
// over someone else's newer work unasked; defaults that were not applied never say so.

#include "host/Prompts.h"
#include "storage/RecoveryHistory.h"
#include "storage/RecoveryStore.h"
#include "storage/TextFiles.h"
#include "tests/EngineTest.h"
#include "view/CKestrovaView.h"
#include "view/CommandIds.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using EngineTest::fileBytes;
using EngineTest::messageHeads;
using EngineTest::messageTexts;

namespace {

const QString kTyped = u"Typed-Okafor"_s;

QString recordWith(const QString& lastName)
{
    QJsonObject shared{{u"patient"_s, QJsonObject{{u"lastName"_s, lastName}}}};
    QJsonObject record{{u"format"_s, u"kestrova-record"_s}, {u"version"_s, 1}, {u"shared"_s, shared}};
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

// A record of about `bytes`: the patient plus long notes of a form this version of the
// page does not know, which it keeps as they are.
QString recordOfSize(qsizetype bytes)
{
    QJsonObject notes;
    // Longer values for larger records: the page refuses a group of over 2,000 fields.
    const qsizetype valueLength = qMax<qsizetype>(10000, bytes / 1000);
    for (int i = 0; qsizetype(i + 1) * (valueLength + 16) < bytes; ++i)
        notes.insert(u"note%1"_s.arg(i, 4, 10, QLatin1Char('0')), QString(valueLength, u'x'));
    QJsonObject shared{{u"patient"_s, QJsonObject{{u"lastName"_s, u"Doe"_s}}}};
    QJsonObject record{{u"format"_s, u"kestrova-record"_s}, {u"version"_s, 1}, {u"shared"_s, shared},
                       {u"formData"_s, QJsonObject{{u"future-form"_s, notes}}}};
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

// The typist of the fault table, in a program of its own so it can be killed: opens a
// record of the size asked for, then types letters after "Doe-" into the last name in
// the rhythm asked for, reporting each letter once the form has it.
//   --typist <data folder> <bytes> <steady|bursts> <letters>
int runTypist(int argc, char** argv)
{
    if (argc < 6)
        return 2;
    qputenv("XDG_DATA_HOME", argv[2]);
    qputenv("QT_NO_GLIB", "1");
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    Prompts::setTestMode(true);
    const qsizetype bytes = QByteArray(argv[3]).toLongLong();
    const bool bursts = QByteArray(argv[4]) == "bursts";
    const QString letters = QString::fromUtf8(argv[5]);
    CKestrovaView view;
    if (!EngineTest::loadFormsPage(view))
        return 3;
    view.host()->setScriptTimeout(600000);
    const QString patient = GetRecordsFolder() + u"/patient-"_s + letters.left(1) + u".kiv"_s;
    WriteUtf8File(patient, recordOfSize(bytes));
    Prompts::setNextFileName(patient);
    view.OpenRecord();
    if (view.RecordPath() != patient) {
        for (const Prompts::ShownMessage& m : Prompts::shownMessages())
            std::fprintf(stderr, "typist: the record did not open: %s\n", qPrintable(m.text));
        return 4;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const auto pause = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    QString typed = u"Doe-"_s;
    for (int n = 0;; ++n) {
        typed += letters.at(n % letters.size());
        view.WriteNativeBuffer(typed);
        view.ExecuteScript(u"var i=document.querySelector('[data-path=\"patient.lastName\"] input');"
                           "i.value=document.getElementById('nativeBuffer').value;"
                           "i.dispatchEvent(new Event('input',{bubbles:true}));"_s);
        std::printf("typed %lld\n", qlonglong(typed.size()));
        std::fflush(stdout);
        // Steady: two letters, then 2 s of thought. Bursts: eight letters quickly, then a breath.
        if (bursts)
            pause((n + 1) % 8 ? 60 : 1500);
        else
            pause((n + 1) % 2 ? 150 : 2000);
    }
}

// Types into a record and saves it, in a program of its own, with the kill-after-rename
// shim loaded (tests/faults): the program goes right after the save puts the file in place.
//   --saver <data folder> <opened|new> <file to save as>
int runSaver(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    qputenv("XDG_DATA_HOME", argv[2]);
    qputenv("QT_NO_GLIB", "1");
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    Prompts::setTestMode(true);
    const QString target = QString::fromUtf8(argv[4]);
    CKestrovaView view;
    if (!EngineTest::loadFormsPage(view))
        return 3;
    if (QByteArray(argv[3]) == "opened") {
        WriteUtf8File(target, recordWith(u"Doe"_s));
        Prompts::setNextFileName(target);
        view.OpenRecord();
        if (view.RecordPath() != target)
            return 4;
    }
    view.WriteNativeBuffer(kTyped);
    view.ExecuteScript(u"var i=document.querySelector('[data-path=\"patient.lastName\"] input');"
                       "i.value=document.getElementById('nativeBuffer').value;"
                       "i.dispatchEvent(new Event('input',{bubbles:true}));"_s);
    const auto copied = [&] {
        return (fileBytes(view.Recovery().path(RecoveryStore::Slot::Current)) + fileBytes(view.Recovery().journalPath()))
            .contains(kTyped.toUtf8());
    };
    if (!EngineTest::waitUntil(copied, 600000))
        return 5;
    Prompts::setNextFileName(target);
    // Armed only now: the record was written once already, when the program made it.
    qputenv("KESTROVA_KILL_AFTER_RENAME", QFile::encodeName(u'/' + QFileInfo(target).fileName()));
    view.SaveRecord(false);
    for (const Prompts::ShownMessage& m : Prompts::shownMessages())
        std::fprintf(stderr, "saver: %s\n", qPrintable(m.text));
    return 6; // still here: the shim never struck
}

} // namespace

class TestRecovery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void workComesBack_data();
    void workComesBack();
    void snapshotOfAChangedFileComesBackAsNewRecord();
    void unreadableSnapshotIsSetAsideAndReported();
    void savedWorkLeavesNoSnapshot();
    void defaultsNotApplied_data();
    void defaultsNotApplied();
    void anotherWriterIsAskedAbout();
    void typingSurvivesAKill_data();
    void typingSurvivesAKill();
    void twoProgramsKilledEachComesBackOnce();
    void workComesBackWithoutTheRecordFile_data();
    void workComesBackWithoutTheRecordFile();
    void crashedWorkComesBackAtTheFirstStart_data();
    void crashedWorkComesBackAtTheFirstStart();
    void restoreComesBeforeDefaults_data();
    void restoreComesBeforeDefaults();
    void killRightAfterASave_data();
    void killRightAfterASave();

private:
    void startView(bool restore);
    void waitIdle();
    QString lastName();
    QString patientField(const QString& key);
    QString pageText(const QString& elementId);
    void type(const QString& lastName);
    void openPatient(const QString& lastName);
    QString snapshotPath() const;
    bool copied(const QString& text) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_frame;
    std::unique_ptr<CKestrovaView> m_view;
    QString m_patient;
};

void TestRecovery::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    EngineTest::useScratchData(m_dir->path());
    Prompts::clearTestRecords();
    m_frame = std::make_unique<QWidget>();
    m_patient = GetRecordsFolder() + u"/jane-doe.kiv"_s;
    startView(false);
}

void TestRecovery::cleanup()
{
    m_view.reset();
    m_frame.reset();
    m_dir.reset();
}

// As the program starts: the view is told to bring back earlier work, then loads.
void TestRecovery::startView(bool restore)
{
    m_view = std::make_unique<CKestrovaView>();
    m_view->setFrame(m_frame.get());
    m_frame->setWindowTitle(u"Kestrova"_s);
    if (restore)
        m_view->RestoreUnsavedWorkOnLoad();
    QVERIFY(EngineTest::loadFormsPage(*m_view));
    waitIdle();
}

void TestRecovery::waitIdle()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_view->IsIdle(), 60000);
}

QString TestRecovery::lastName()
{
    if (!m_view->ExecuteScript(u"document.getElementById('nativeBuffer').value=collectRecord();"_s))
        return u"<collect failed>"_s;
    QString text;
    m_view->ReadNativeBuffer(text);
    const QJsonObject record = QJsonDocument::fromJson(text.toUtf8()).object();
    return record.value(u"shared"_s).toObject().value(u"patient"_s).toObject().value(u"lastName"_s).toString();
}

QString TestRecovery::patientField(const QString& key)
{
    if (!m_view->ExecuteScript(u"document.getElementById('nativeBuffer').value=collectRecord();"_s))
        return u"<collect failed>"_s;
    QString text;
    m_view->ReadNativeBuffer(text);
    const QJsonObject record = QJsonDocument::fromJson(text.toUtf8()).object();
    return record.value(u"shared"_s).toObject().value(u"patient"_s).toObject().value(key).toString();
}

QString TestRecovery::pageText(const QString& elementId)
{
    QString text;
    if (!m_view->ExecuteScript(u"document.getElementById('nativeBuffer').value="
                               "document.getElementById('%1').hidden?'':document.getElementById('%1').textContent;"_s
                                   .arg(elementId))
        || !m_view->ReadNativeBuffer(text))
        return u"<read failed>"_s;
    return text;
}

// Types into the form the way the page sees typing: the field's own input event.
void TestRecovery::type(const QString& value)
{
    QVERIFY(m_view->WriteNativeBuffer(value));
    QVERIFY(m_view->ExecuteScript(
        u"var i=document.querySelector('[data-path=\"patient.lastName\"] input');"
        "i.value=document.getElementById('nativeBuffer').value;"
        "i.dispatchEvent(new Event('input',{bubbles:true}));"_s));
}

void TestRecovery::openPatient(const QString& name)
{
    QVERIFY(WriteUtf8File(m_patient, recordWith(name)));
    Prompts::setNextFileName(m_patient);
    m_view->OpenRecord();
    QCOMPARE(m_view->RecordPath(), m_patient);
    QCOMPARE(messageTexts(), QStringList());
    Prompts::clearTestRecords();
}

// This program's copy of unsaved work.
QString TestRecovery::snapshotPath() const
{
    return m_view->Recovery().path(RecoveryStore::Slot::Current);
}

// The text is on disk: in the full copy, or in the journal of changes since.
bool TestRecovery::copied(const QString& text) const
{
    return (fileBytes(snapshotPath()) + fileBytes(m_view->Recovery().journalPath())).contains(text.toUtf8());
}

void TestRecovery::workComesBack_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("typed");
    QTest::newRow("program killed, then started") << u"kill"_s << kTyped;
    QTest::newRow("window closed, then started") << u"close"_s << kTyped;
    QTest::newRow("renderer killed") << u"renderer"_s << kTyped;
    QTest::newRow("New, then Restore") << u"new"_s << kTyped;
    QTest::newRow("Open, then Restore") << u"open"_s << kTyped;
    QTest::newRow("Test Data, then Restore") << u"testdata"_s << kTyped;
    // Halves of a pair on their own: no file encoding holds them, the copies must.
    const QString halves = kTyped + QChar(0xD800) + u'-' + QChar(0xDC00);
    QTest::newRow("lone surrogates, journal only, killed") << u"kill"_s << halves;
    QTest::newRow("lone surrogates, full copy, killed") << u"copy"_s << halves;
}

void TestRecovery::workComesBack()
{
    QFETCH(QString, event);
    QFETCH(QString, typed);
    openPatient(u"Doe"_s);
    const QByteArray onDisk = fileBytes(m_patient);
    type(typed);

    if (event == u"copy") {
        // The journal laid over the record into a full copy.
        QVERIFY(m_view->TakeSnapshot());
        m_view->Recovery().takeFullCopy(true);
        m_view->Recovery().waitForWrites();
        QVERIFY(fileBytes(snapshotPath()).contains(kTyped.toUtf8()));
        m_view.reset();
        startView(true);
    } else if (event == u"kill") {
        // The change is on disk within a second; a kill takes nothing more with it.
        QTRY_VERIFY_WITH_TIMEOUT(copied(kTyped), 30000);
        m_view.reset();
        startView(true);
    } else if (event == u"close") {
        // Closed at once, before the quiet time is up.
        m_view->FinishWork();
        m_view.reset();
        startView(true);
    } else if (event == u"renderer") {
        QTRY_VERIFY_WITH_TIMEOUT(copied(kTyped), 30000);
        QSignalSpy restarted(m_view->host(), &WebHost::rendererRestarted);
        m_view->host()->killRenderer();
        QVERIFY(restarted.wait(60000));
        QTRY_VERIFY_WITH_TIMEOUT(pageText(u"recoveryBar"_s).contains(u"was restored"_s), 60000);
        waitIdle();
    } else {
        const QString other = GetRecordsFolder() + u"/other.kiv"_s;
        QVERIFY(WriteUtf8File(other, recordWith(u"Other"_s)));
        // Asked whether to save the work first; Don't Save.
        Prompts::setNextAnswer(1);
        if (event == u"new") {
            m_view->OnCommand(ID_FILE_NEW);
        } else if (event == u"open") {
            Prompts::setNextFileName(other);
            m_view->OnCommand(ID_FILE_OPEN);
        } else {
            m_view->OnCommand(ID_TOOLS_FILL_TEST_DATA);
            // Test data over the patient is not the patient's record any more.
            QVERIFY(m_view->RecordPath().isEmpty());
        }
        QVERIFY(lastName() != typed);
        QCOMPARE(messageTexts().size(), 1);
        QVERIFY(messageTexts().constFirst().startsWith(u"Save changes to "_s));
        Prompts::clearTestRecords();
        QVERIFY(pageText(u"recoveryBar"_s).contains(u"unsaved work"_s));
        QCOMPARE(pageText(u"recoveryAction"_s), u"Restore the previous form"_s);
        QVERIFY(m_view->ExecuteScript(u"document.getElementById('recoveryAction').click();"_s));
        QTRY_COMPARE_WITH_TIMEOUT(lastName(), typed, 30000);
        waitIdle();
    }

    QCOMPARE(lastName(), typed);
    // Back in place, with its title: the file is as the work found it.
    QCOMPARE(m_view->RecordPath(), m_patient);
    QVERIFY2(m_frame->windowTitle().endsWith(u" - jane-doe.kiv[*] - Kestrova"_s), qPrintable(m_frame->windowTitle()));
    QVERIFY(m_view->HasUnsavedWork());
    QCOMPARE(fileBytes(m_patient), onDisk);
    QCOMPARE(messageTexts(), QStringList());
    if (event == u"kill" || event == u"close" || event == u"renderer") {
        const QString note = pageText(u"recoveryBar"_s);
        QVERIFY2(note.contains(u"Unsaved work on \u2068jane-doe.kiv\u2069 from "_s) && note.contains(u" was restored."_s),
                 qPrintable(note));
        QCOMPARE(pageText(u"recoveryAction"_s), u"Discard"_s);
    }

    // Saved, the copy goes; nothing is left to bring back at the next start.
    m_view->SaveRecord(false);
    QVERIFY(fileBytes(m_patient).contains(kTyped.toUtf8()));
    m_view->Recovery().waitForWrites();
    QVERIFY(!QFile::exists(snapshotPath()));
    // And opened again, the value is as typed, unit for unit; the record is not left in
    // the buffer, where the engine would go over it at every key.
    Prompts::setNextFileName(m_patient);
    m_view->OpenRecord();
    QVERIFY(m_view->ExecuteScript(u"if(document.getElementById('nativeBuffer').value!=='')throw 0;"_s));
    QCOMPARE(lastName(), typed);
}

void TestRecovery::snapshotOfAChangedFileComesBackAsNewRecord()
{
    openPatient(u"Doe"_s);
    type(kTyped);
    m_view->FinishWork();
    m_view.reset();
    // Someone else saves the patient's file meanwhile.
    QVERIFY(WriteUtf8File(m_patient, recordWith(u"Newer-Work"_s)));
    const QByteArray theirs = fileBytes(m_patient);
    startView(true);

    QCOMPARE(lastName(), kTyped);
    QVERIFY(m_view->RecordPath().isEmpty());
    QVERIFY2(!m_frame->windowTitle().contains(u".kiv"_s) && m_frame->windowTitle().endsWith(u"[*] - Kestrova"_s), qPrintable(m_frame->windowTitle()));
    QVERIFY(pageText(u"recoveryBar"_s).contains(u"as a new record"_s));
    // Save asks where to write; cancelled, nothing is written.
    m_view->SaveRecord(false);
    QCOMPARE(Prompts::fileRequests().size(), 1);
    QCOMPARE(fileBytes(m_patient), theirs);

    // Discard: the copy goes and the form is a fresh one.
    QVERIFY(m_view->ExecuteScript(u"document.getElementById('recoveryAction').click();"_s));
    QTRY_COMPARE_WITH_TIMEOUT(lastName(), QString(), 30000);
    waitIdle();
    m_view->Recovery().waitForWrites();
    QVERIFY(!QFile::exists(snapshotPath()));
}

void TestRecovery::unreadableSnapshotIsSetAsideAndReported()
{
    m_view.reset();
    // Left where an earlier version of the program kept its copy.
    const QString legacy = RecoveryStore::defaultFolder() + u"/unsaved-work.kivr"_s;
    const QByteArray garbage("\xEF\xBB\xBFnot a recovery copy at all");
    QVERIFY(QDir().mkpath(RecoveryStore::defaultFolder()));
    QFile file(legacy);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(garbage);
    file.close();
    startView(true);

    QCOMPARE(messageTexts().size(), 1);
    const QString shown = messageTexts().constFirst();
    QVERIFY(shown.contains(u"set aside, not deleted"_s));
    const QString aside = QDir::fromNativeSeparators(shown.section(u'\n', -1));
    QVERIFY2(aside != snapshotPath() && fileBytes(aside) == garbage, qPrintable(shown));
    QVERIFY(!QFile::exists(snapshotPath()));
    QVERIFY(!QFile::exists(legacy));
    QVERIFY2(!m_frame->windowTitle().contains(u".kiv"_s), qPrintable(m_frame->windowTitle()));

    // A copy whose record the form refuses goes aside the same way.
    m_view.reset();
    Prompts::clearTestRecords();
    QVERIFY(RecoveryStore::write(legacy, {QString(), FileStamp(), QDateTime::currentDateTimeUtc(),
                                          u"{\"format\":\"something-else\"}"_s}));
    startView(true);
    QCOMPARE(messageTexts().size(), 1);
    QVERIFY(messageTexts().constFirst().contains(u"set aside, not deleted"_s));
    QVERIFY(!QFile::exists(snapshotPath()));
}

void TestRecovery::savedWorkLeavesNoSnapshot()
{
    // An idle form, or one saved after typing, leaves nothing to restore.
    m_view->FinishWork();
    QVERIFY(!QFile::exists(snapshotPath()));
    type(kTyped);
    Prompts::setNextFileName(m_patient);
    m_view->SaveRecord(false);
    m_view->FinishWork();
    QVERIFY(!QFile::exists(snapshotPath()));
    QVERIFY(!QFile::exists(m_view->Recovery().path(RecoveryStore::Slot::Previous)));
}

void TestRecovery::defaultsNotApplied_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("newer version") << QByteArray("{\"format\":\"kestrova-defaults\",\"version\":99,"
                                                 "\"clinic\":{\"name\":\"Future Clinic\"}}");
    QTest::newRow("cut off") << QByteArray("{\"format\":\"kestrova-defaults\",\"version\":1,\"clinic\":{\"na");
}

void TestRecovery::defaultsNotApplied()
{
    QFETCH(QByteArray, file);
    m_view.reset();
    QFile defaults(GetDefaultsFilePath());
    QVERIFY(defaults.open(QIODevice::WriteOnly));
    defaults.write(file);
    defaults.close();
    const QString notApplied = u"Could not apply the clinic/provider/employer defaults."_s;

    // At start-up: said once, with the file, and not again at New.
    startView(false);
    QCOMPARE(messageHeads(), QStringList{notApplied});
    QVERIFY(messageTexts().constFirst().contains(QDir::toNativeSeparators(GetDefaultsFilePath())));
    m_view->NewRecord();
    QCOMPARE(messageHeads().size(), 1);

    // Asked for: said each time, and never the "applied" toast.
    Prompts::clearTestRecords();
    QVERIFY(m_view->ExecuteScript(u"document.getElementById('toast').textContent='';"_s));
    QVERIFY(m_view->ExecuteScript(u"location.href='kiv:defaults-apply';"_s));
    QTRY_COMPARE_WITH_TIMEOUT(messageHeads(), QStringList{notApplied}, 30000);
    waitIdle();
    QVERIFY(!pageText(u"toast"_s).contains(u"Clinic defaults applied."_s));
}

void TestRecovery::anotherWriterIsAskedAbout()
{
    openPatient(u"Doe"_s);
    type(kTyped);
    QVERIFY(WriteUtf8File(m_patient, recordWith(u"Newer-Work"_s)));
    const QByteArray theirs = fileBytes(m_patient);
    const QString question = u"jane-doe.kiv has changed on disk since this form opened or last saved it"_s;

    // No answer: cancelled, nothing written.
    m_view->SaveRecord(false);
    QCOMPARE(messageTexts().size(), 1);
    QVERIFY(messageTexts().constFirst().startsWith(question));
    QCOMPARE(fileBytes(m_patient), theirs);
    QVERIFY(Prompts::fileRequests().isEmpty());

    // Save As: the dialog comes, their file stays.
    const QString copy = GetRecordsFolder() + u"/jane-doe-2.kiv"_s;
    Prompts::setNextAnswer(1);
    Prompts::setNextFileName(copy);
    m_view->SaveRecord(false);
    QCOMPARE(Prompts::fileRequests().size(), 1);
    QCOMPARE(fileBytes(m_patient), theirs);
    QVERIFY(fileBytes(copy).contains(kTyped.toUtf8()));
    QCOMPARE(m_view->RecordPath(), copy);

    // This form's own saves ask nothing.
    Prompts::clearTestRecords();
    m_view->SaveRecord(false);
    QCOMPARE(messageTexts(), QStringList());

    // Overwrite, when the user says so.
    openPatient(u"Doe"_s);
    type(kTyped);
    QVERIFY(WriteUtf8File(m_patient, recordWith(u"Newer-Work"_s)));
    Prompts::setNextAnswer(0);
    m_view->SaveRecord(false);
    QCOMPARE(messageTexts().size(), 1);
    QVERIFY(fileBytes(m_patient).contains(kTyped.toUtf8()));
}

namespace {

// A typist started in a program of its own, and what it reported.
struct Typist {
    QProcess process;
    QString letters;
    // How many characters the form held, and when the report came (on the test's clock).
    QList<QPair<int, qint64>> typed;

    void start(const QString& data, qsizetype bytes, const QString& rhythm, const QString& withLetters)
    {
        letters = withLetters;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
                      {u"--typist"_s, data, QString::number(bytes), rhythm, letters});
    }
    // Reads what came; true once `count` characters are in the form.
    bool read(const QElapsedTimer& clock, int count)
    {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line.startsWith("typed "))
                typed.append({line.mid(6).toInt(), clock.elapsed()});
        }
        return !typed.isEmpty() && typed.constLast().first >= count;
    }
    void kill()
    {
        process.kill(); // SIGKILL
        process.waitForFinished(60000);
    }
    // The text typed as the form held it `count` characters in.
    QString text(int count) const
    {
        QString value = u"Doe-"_s;
        for (int n = 0; value.size() < count; ++n)
            value += letters.at(n % letters.size());
        return value;
    }
};

bool waitForReady(QProcess& process)
{
    bool ready = false;
    return EngineTest::waitUntil(
        [&] {
            while (!ready && process.canReadLine())
                ready = process.readLine().trimmed() == "ready";
            return ready;
        },
        600000);
}

} // namespace

// The fault table: typing in a given rhythm into records of three sizes, the program
// killed at a given moment. What comes back holds everything the form had a second
// before the kill, and nothing that was never typed.
void TestRecovery::typingSurvivesAKill_data()
{
    QTest::addColumn<qsizetype>("bytes");
    QTest::addColumn<QString>("rhythm");
    QTest::addColumn<int>("letters"); // how many letters are typed before the kill
    QTest::addColumn<int>("waitMs");  // then how long before the kill
    QTest::newRow("50 KB, steady, killed right after a letter") << qsizetype(50'000) << u"steady"_s << 5 << 0;
    QTest::newRow("50 KB, steady, killed in a pause") << qsizetype(50'000) << u"steady"_s << 6 << 1200;
    QTest::newRow("50 KB, bursts, killed in a burst") << qsizetype(50'000) << u"bursts"_s << 12 << 0;
    QTest::newRow("5 MB, steady, killed in a pause") << qsizetype(5'000'000) << u"steady"_s << 4 << 1200;
    QTest::newRow("5 MB, bursts, killed in a burst") << qsizetype(5'000'000) << u"bursts"_s << 12 << 0;
    QTest::newRow("30 MB, steady, killed right after a letter") << qsizetype(30'000'000) << u"steady"_s << 5 << 0;
    QTest::newRow("30 MB, bursts, killed after a burst") << qsizetype(30'000'000) << u"bursts"_s << 8 << 1100;
}

void TestRecovery::typingSurvivesAKill()
{
    QFETCH(qsizetype, bytes);
    QFETCH(QString, rhythm);
    QFETCH(int, letters);
    QFETCH(int, waitMs);
    m_view.reset();
    Typist typist;
    typist.start(m_dir->path(), bytes, rhythm, u"abcdefghijklmnopqrstuvwxyz"_s);
    QVERIFY2(waitForReady(typist.process), "the typist did not start");
    QElapsedTimer clock;
    clock.start();
    QVERIFY(EngineTest::waitUntil([&] { return typist.read(clock, 4 + letters); }, 120000));
    // The moment of the kill.
    const qint64 killAt = clock.elapsed() + waitMs;
    EngineTest::waitUntil(
        [&] {
            typist.read(clock, 0);
            return clock.elapsed() >= killAt;
        },
        waitMs + 60000);
    const qint64 killedAt = clock.elapsed();
    typist.kill();

    // What the form held a second before the kill must come back.
    int due = 4;
    for (const auto& [count, at] : typist.typed) {
        if (at <= killedAt - 1000)
            due = count;
    }
    const int typed = typist.typed.constLast().first;
    RecoveryStore store(RecoveryStore::defaultFolder());
    QVERIFY(store.adoptGoneInstance());
    RecoverySnapshot back;
    QCOMPARE(store.load(RecoveryStore::Slot::Current, back), RecoveryStore::Loaded::Ok);
    const QString name = QJsonDocument::fromJson(back.text.toUtf8())
                             .object()[u"shared"_s][u"patient"_s][u"lastName"_s].toString();
    QVERIFY2(name.size() >= due && name.size() <= typed && name == typist.text(int(name.size())),
             qPrintable(u"came back \"%1\"; due at least %2 of %3 characters"_s.arg(name).arg(due).arg(typed)));
    // And the rest of the record with it.
    QVERIFY(back.text.size() >= recordOfSize(bytes).size() - 100);
}

void TestRecovery::twoProgramsKilledEachComesBackOnce()
{
    m_view.reset();
    Typist first, second;
    first.start(m_dir->path(), 50'000, u"bursts"_s, u"ABCDEFGH"_s);
    second.start(m_dir->path(), 50'000, u"bursts"_s, u"mnopqrst"_s);
    QVERIFY(waitForReady(first.process));
    QVERIFY(waitForReady(second.process));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(EngineTest::waitUntil([&] { return first.read(clock, 10) && second.read(clock, 10); }, 120000));
    // Only work a second old is sure to be on disk: both go on typing a while longer.
    const qint64 typedBy = clock.elapsed();
    QVERIFY(EngineTest::waitUntil(
        [&] {
            first.read(clock, 0);
            second.read(clock, 0);
            return first.typed.constLast().second > typedBy + 1500 && second.typed.constLast().second > typedBy + 1500;
        },
        120000));
    first.kill();
    second.kill();

    // Each start brings back one program's work; the other waits for the next start.
    QStringList back;
    for (int start = 0; start < 3; ++start) {
        startView(true);
        const QString name = lastName();
        if (name != u"Doe"_s && !name.isEmpty())
            back << name.left(5);
        if (start == 0)
            QVERIFY2(pageText(u"recoveryText"_s).contains(u"one more"_s), qPrintable(pageText(u"recoveryText"_s)));
        // Saved, it is done with.
        Prompts::setNextFileName(GetRecordsFolder() + u"/saved-%1.kiv"_s.arg(start));
        m_view->SaveRecord(false);
        m_view->FinishWork();
        m_view.reset();
        Prompts::clearTestRecords();
    }
    back.sort();
    QCOMPARE(back, (QStringList{u"Doe-A"_s, u"Doe-m"_s}));
}

void TestRecovery::workComesBackWithoutTheRecordFile_data()
{
    QTest::addColumn<QString>("afterKill");
    QTest::addColumn<QString>("said");
    QTest::newRow("file moved by another desk") << u"move"_s << u"the file is no longer where it was"_s;
    QTest::newRow("file replaced by another desk") << u"replace"_s << u"the file has changed on disk since"_s;
}

// Killed within moments of the first change to an opened record: the work comes back
// whole from its own copy, whatever became of the record file.
void TestRecovery::workComesBackWithoutTheRecordFile()
{
    QFETCH(QString, afterKill);
    QFETCH(QString, said);
    openPatient(u"Doe"_s);
    type(kTyped);
    QTRY_VERIFY_WITH_TIMEOUT(copied(kTyped), 30000);
    m_view->Recovery().waitForWrites();
    m_view.reset();
    if (afterKill == u"move") {
        QVERIFY(QFile::rename(m_patient, GetRecordsFolder() + u"/moved.kiv"_s));
    } else {
        QJsonObject patient{{u"lastName"_s, u"Other"_s}, {u"firstName"_s, u"Someone"_s}};
        QJsonObject record{{u"format"_s, u"kestrova-record"_s}, {u"version"_s, 1},
                           {u"shared"_s, QJsonObject{{u"patient"_s, patient}}}};
        QVERIFY(WriteUtf8File(m_patient, QString::fromUtf8(QJsonDocument(record).toJson())));
    }
    startView(true);

    QCOMPARE(messageTexts(), QStringList());
    QCOMPARE(lastName(), kTyped);
    QCOMPARE(patientField(u"firstName"_s), QString());
    QVERIFY(m_view->RecordPath().isEmpty());
    const QString note = pageText(u"recoveryBar"_s);
    QVERIFY2(note.contains(u"was restored as a new record: "_s + said), qPrintable(note));
}

void TestRecovery::crashedWorkComesBackAtTheFirstStart_data()
{
    QTest::addColumn<QString>("olderLeft");
    QTest::addColumn<QByteArray>("olderBytes");
    QTest::addColumn<QString>("shown");
    // Closed after Don't Save: the form it replaced is all it left.
    QTest::newRow("older program left a replaced form") << u"previous-form.kivr"_s << QByteArray() << QString();
    QTest::newRow("older program's work unreadable")
        << u"unsaved-work.kivr"_s << QByteArray("not a recovery copy") << u"set aside, not deleted"_s;
}

// Two programs are gone: the older left something that is not work to restore, the
// newer was killed with unsaved work. That work is back at this start, not the next.
void TestRecovery::crashedWorkComesBackAtTheFirstStart()
{
    QFETCH(QString, olderLeft);
    QFETCH(QByteArray, olderBytes);
    QFETCH(QString, shown);
    m_view.reset();
    const QString root = RecoveryStore::defaultFolder();
    const QString older = root + u"/instance-20010101-080000-100-a/"_s + olderLeft;
    const QString newer = root + u"/instance-20010101-090000-200-b/unsaved-work.kivr"_s;
    QVERIFY(QDir().mkpath(QFileInfo(older).path()) && QDir().mkpath(QFileInfo(newer).path()));
    if (olderBytes.isEmpty()) {
        QVERIFY(RecoveryStore::write(older, {QString(), FileStamp(), QDateTime::currentDateTimeUtc(),
                                             recordWith(u"Replaced"_s)}));
    } else {
        QFile file(older);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(olderBytes) == olderBytes.size());
    }
    QVERIFY(RecoveryStore::write(newer, {QString(), FileStamp(), QDateTime::currentDateTimeUtc(), recordWith(kTyped)}));
    startView(true);

    QCOMPARE(lastName(), kTyped);
    const QString note = pageText(u"recoveryBar"_s);
    QVERIFY2(note.contains(u"was restored."_s) && !note.contains(u"next start"_s), qPrintable(note));
    QCOMPARE(messageTexts().size(), shown.isEmpty() ? 0 : 1);
    if (!shown.isEmpty())
        QVERIFY(messageTexts().constFirst().contains(shown));
    // The replaced form is in the history, where File > Recovered Work finds it.
    if (olderBytes.isEmpty()) {
        const QList<RecoveryHistoryEntry> kept = m_view->History().list();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.constFirst().summary.lastName, u"Replaced"_s);
    }
    QCOMPARE(QDir(root).entryList({u"instance-2001*"_s}, QDir::AllEntries), QStringList());
}

void TestRecovery::restoreComesBeforeDefaults_data()
{
    QTest::addColumn<QByteArray>("copy");
    QTest::addColumn<QStringList>("shown");
    const QString notApplied = u"Could not apply the clinic/provider/employer defaults."_s;
    const QString unreadable = u"A recovery copy of unsaved work could not be read. It was set aside, not deleted:"_s;
    // Restored, the form is the user's work: defaults belong to new records.
    QTest::newRow("work restored") << QByteArray() << QStringList();
    QTest::newRow("copy unreadable") << QByteArray("not a recovery copy") << QStringList{unreadable, notApplied};
}

// Once the page is ready the waiting work is the first thing done, ahead of the clinic
// defaults and what they may have to say.
void TestRecovery::restoreComesBeforeDefaults()
{
    QFETCH(QByteArray, copy);
    QFETCH(QStringList, shown);
    m_view.reset();
    QFile defaults(GetDefaultsFilePath());
    QVERIFY(defaults.open(QIODevice::WriteOnly));
    defaults.write("{\"format\":\"kestrova-defaults\",\"version\":1,\"clinic\":{\"na");
    defaults.close();
    const QString left = RecoveryStore::defaultFolder() + u"/instance-20010101-080000-100-a/unsaved-work.kivr"_s;
    QVERIFY(QDir().mkpath(QFileInfo(left).path()));
    if (copy.isEmpty()) {
        QVERIFY(RecoveryStore::write(left, {QString(), FileStamp(), QDateTime::currentDateTimeUtc(), recordWith(kTyped)}));
    } else {
        QFile file(left);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(copy) == copy.size());
    }
    startView(true);
    QCOMPARE(messageHeads(), shown);
    if (copy.isEmpty())
        QCOMPARE(lastName(), kTyped);
}

void TestRecovery::killRightAfterASave_data()
{
    QTest::addColumn<QString>("record");
    QTest::newRow("opened record, saved") << u"opened"_s;
    QTest::newRow("new record, first save") << u"new"_s;
}

// Killed the moment the save's rename is done, before the recovery copy is gone: the
// file on disk is the work, so nothing comes back as a record of its own to save twice.
void TestRecovery::killRightAfterASave()
{
    QFETCH(QString, record);
    m_view.reset();
    QProcess saver;
    saver.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LD_PRELOAD"_s, QStringLiteral(KILL_AFTER_RENAME));
    // A sanitizer runtime wants to be loaded first; the shim carries none.
    environment.insert(u"ASAN_OPTIONS"_s, environment.value(u"ASAN_OPTIONS"_s) + u":verify_asan_link_order=0"_s);
    saver.setProcessEnvironment(environment);
    saver.start(QCoreApplication::applicationFilePath(), {u"--saver"_s, m_dir->path(), record, m_patient});
    QVERIFY(saver.waitForStarted(60000));
    QVERIFY(EngineTest::waitUntil([&] { return saver.state() == QProcess::NotRunning; }, 600000));
    QVERIFY2(saver.exitStatus() == QProcess::CrashExit, qPrintable(u"the saver ended with %1"_s.arg(saver.exitCode())));
    QVERIFY(fileBytes(m_patient).contains(kTyped.toUtf8()));
    const QByteArray saved = fileBytes(m_patient);

    startView(true);
    QCOMPARE(messageTexts(), QStringList());
    const QString note = pageText(u"recoveryBar"_s);
    QVERIFY2(!note.contains(u"restored"_s), qPrintable(note));
    m_view->Recovery().waitForWrites();
    QVERIFY(!QFile::exists(snapshotPath()));
    QCOMPARE(fileBytes(m_patient), saved);
}

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--typist")
        return runTypist(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--saver")
        return runSaver(argc, argv);
    return EngineTest::run<TestRecovery>(argc, argv);
}

#include "tst_recovery.moc"
