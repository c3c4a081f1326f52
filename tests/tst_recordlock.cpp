// Several desks on one records folder: the lock file beside an open record, with a
// second program instance (this test program started again as "the other desk") holding
// records, and the view's Open and Save against the real forms page.

#include "host/Prompts.h"
#include "storage/RecordLock.h"
#include "storage/TextFiles.h"
#include "tests/EngineTest.h"
#include "view/CKestrovaView.h"
#include "view/ViewTexts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using EngineTest::fileBytes;

namespace {

// Tests the lock file kept beside an open record and how the view reacts to it: taking, releasing
// and reading the lock, judging a lock stale, clearing stale locks at start, and the view's Open,
// Save, New and Mark Reported when another process holds the record. The other desk is this same
// executable started again with kHoldArgument and a record path. In that mode main takes the lock,
// prints "locked" and blocks on standard input. OtherDesk ends it normally by closing that input,
// or kills it to leave the lock behind. Each test gets a fresh scratch data folder from init, and
// queues prompt answers before each view call.
const QByteArray kHoldArgument = "--hold-lock";

// Builds the compact JSON text of a minimal record whose shared.patient.lastName is the given
// name, so view tests can see which record the form loaded.
QString recordWith(const QString& lastName)
{
    const QJsonObject shared{{u"patient"_s, QJsonObject{{u"lastName"_s, lastName}}}};
    const QJsonObject record{{u"format"_s, u"kestrova-record"_s}, {u"version"_s, 1}, {u"shared"_s, shared}};
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

// Writes a hand-made lock object at the record's lock path. A nonzero ageSecs then reopens the
// file and sets its modification time back by that many seconds, so the file's own time can differ
// from the "since" field inside it. A negative value dates the file into the future. QVERIFY
// failing here returns only from this helper.
void writeLock(const QString& recordPath, const QJsonObject& object, qint64 ageSecs = 0)
{
    QFile file(RecordLock::lockPathFor(recordPath));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    file.close();
    if (ageSecs) {
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSecs), QFileDevice::FileModificationTime));
    }
}

// Builds lock JSON with the fields the tests expect RecordLock::read to parse. "since" is ageSecs
// before now in UTC, so a negative ageSecs dates it into the future. The program name lets the
// tests tell another program's lock from this process's own.
QJsonObject lockObject(const QString& host, qint64 pid, const QString& program, qint64 ageSecs)
{
    return {{u"user"_s, u"frontdesk"_s},
            {u"host"_s, host},
            {u"pid"_s, pid},
            {u"program"_s, program},
            {u"since"_s, QDateTime::currentDateTimeUtc().addSecs(-ageSecs).toString(Qt::ISODateWithMs)},
            {u"token"_s, u"other-desk"_s}};
}

} // namespace

// The other desk: this program, started with --hold-lock RECORD, takes the record's lock
// and keeps it until its standard input closes; killed, it leaves the lock behind.
class OtherDesk
{
public:
    // The start is asynchronous, so callers wait with waitUntilLocked before relying on the
    // child's lock.
    explicit OtherDesk(const QString& recordPath)
    {
        m_process.setProgram(QCoreApplication::applicationFilePath());
        m_process.setArguments({QString::fromLatin1(kHoldArgument), recordPath});
        m_process.start();
    }
    // Kills a child that is still running, so a failed test leaves no process holding a lock into
    // later tests; waits up to 30 seconds for it to end.
    ~OtherDesk()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(30000);
        }
    }
    // True only when the child's first output line is "locked", which main prints after acquire
    // succeeded. If acquire fails, the child exits with code 2 and prints nothing, so this times
    // out and returns false.
    bool waitUntilLocked() { return m_process.waitForReadyRead(30000) && m_process.readLine().trimmed() == "locked"; }
    qint64 pid() const { return m_process.processId(); }
    // Closing the child's standard input ends the read loop in main, so the child returns 0 and
    // its RecordLock is destroyed normally. The tests expect the lock file to be gone afterwards.
    // True only for exit code 0 within 30 seconds.
    bool close()
    {
        m_process.closeWriteChannel();
        return m_process.waitForFinished(30000) && m_process.exitCode() == 0;
    }
    // Simulates a crashed desk: the child dies without running destructors, so its lock file stays
    // on disk for the stale-lock tests.
    bool kill()
    {
        m_process.kill();
        return m_process.waitForFinished(30000);
    }

private:
    QProcess m_process;
};

class TestRecordLock : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openAndOpenAgain();
    void staleLockOfAKilledDeskIsCleared();
    void staleJudgement_data();
    void staleJudgement();
    void lockDatedAhead_data();
    void lockDatedAhead();
    void neverWritesThroughALink();
    void releaseLeavesAnotherDesksLock();

    void viewOpenTellsWhoHasTheRecord();
    void readOnlySaveAsksForANewFile();
    void openAnywaySavesWithoutAskingAgain();
    void newAndOpenReleaseTheLock();
    void saveOverARecordOpenElsewhereAsks();
    void markReportedOpensSetsAndSaves();

private:
    QString record(const QString& name, const QString& lastName = u"Okafor"_s);
    void startView();
    QString field(const QString& group, const QString& key);
    QString pageText(const QString& expression);

    // Scratch data folder for one test; created in init and destroyed last in cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_frame;
    // Declared after the frame it is shown in; cleanup destroys it before the frame.
    std::unique_ptr<CKestrovaView> m_view;
};

// Points the engine's data at a new temporary folder, so records and locks from earlier tests
// never meet this one. It also drops the queued answers and recorded messages of the test before.
void TestRecordLock::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    EngineTest::useScratchData(m_dir->path());
    Prompts::clearTestRecords();
}

// The view goes first, so the lock of any record it has open is released while the frame and the
// temporary folder still exist. The folder goes last.
void TestRecordLock::cleanup()
{
    Prompts::setQuestionHandler(nullptr);
    m_view.reset();
    m_frame.reset();
    m_dir.reset();
}

QString TestRecordLock::record(const QString& name, const QString& lastName)
{
    const QString path = GetRecordsFolder() + u'/' + name;
    // QVERIFY can only be used in a function returning void; the lambda gives it one, so a failed
    // write is still reported while the path is returned.
    [&] { QVERIFY(WriteUtf8File(path, recordWith(lastName))); }();
    return path;
}

// The frame's window title is what the tests read for the file name and the read-only mark. A
// failed page load is recorded as a failure, but the calling test carries on.
void TestRecordLock::startView()
{
    m_frame = std::make_unique<QWidget>();
    m_view = std::make_unique<CKestrovaView>();
    m_view->setFrame(m_frame.get());
    QVERIFY(EngineTest::loadFormsPage(*m_view));
}

// Has the page's collectRecord() put the form's JSON into the hidden nativeBuffer element, reads
// it back through ReadNativeBuffer, then takes shared.group.key. A missing key also yields an
// empty string, so an empty form and an absent field look the same. A failed script returns marker
// text, so the comparison fails visibly.
QString TestRecordLock::field(const QString& group, const QString& key)
{
    if (!m_view->ExecuteScript(u"document.getElementById('nativeBuffer').value=collectRecord();"_s))
        return u"<collect failed>"_s;
    QString text;
    m_view->ReadNativeBuffer(text);
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    return object.value(u"shared"_s).toObject().value(group).toObject().value(key).toString();
}

// The same buffer round trip for any JavaScript expression; String() turns its value into text.
// The expression is pasted into the script as it stands.
QString TestRecordLock::pageText(const QString& expression)
{
    if (!m_view->ExecuteScript(u"document.getElementById('nativeBuffer').value=String("_s + expression + u");"_s))
        return u"<script failed>"_s;
    QString text;
    m_view->ReadNativeBuffer(text);
    return text;
}

void TestRecordLock::openAndOpenAgain()
{
    const QString path = record(u"okafor.kiv"_s);
    OtherDesk other(path);
    QVERIFY(other.waitUntilLocked());

    RecordLock lock;
    LockHolder holder;
    // When acquire refuses, it fills holder with what the other desk's lock file says, and this
    // object holds nothing.
    QCOMPARE(lock.acquire(path, &holder), RecordLock::Result::HeldByOther);
    QVERIFY(!lock.isHeld());
    QVERIFY(holder.readable);
    QCOMPARE(holder.pid, other.pid());
    QCOMPARE(holder.host, QSysInfo::machineHostName());
    // Both processes run under the same account, so the holder's user matches this process's.
    QCOMPARE(holder.user, RecordLock::thisProcess().user);
    // The lock's start time must be recent; 600 seconds leaves room for a slow child start.
    QVERIFY(qAbs(holder.since.secsTo(QDateTime::currentDateTimeUtc())) < 600);
    QVERIFY(RecordLock::heldByOther(path, holder));
    // Owner only: the lock says who is at which desk.
    QCOMPARE(QFileInfo(RecordLock::lockPathFor(path)).permissions() & 0x0077, QFileDevice::Permissions());

    // Closed at the other desk: the lock goes with it and this desk gets it.
    QVERIFY(other.close());
    QVERIFY(!QFileInfo::exists(RecordLock::lockPathFor(path)));
    // With the file gone, acquiring succeeds, and the lock is then this process's, so heldByOther
    // is false.
    QCOMPARE(lock.acquire(path, &holder), RecordLock::Result::Acquired);
    QVERIFY(!RecordLock::heldByOther(path, holder));
    lock.release();
    QVERIFY(!QFileInfo::exists(RecordLock::lockPathFor(path)));
}

// Two killed desks leave two lock files. Opening the first takes its stale lock over, then
// clearStaleLocks must remove only the second. The first is now this live process's, and "live"
// belongs to a running child.
void TestRecordLock::staleLockOfAKilledDeskIsCleared()
{
    const QString first = record(u"first.kiv"_s);
    const QString second = record(u"second.kiv"_s);
    {
        OtherDesk crashed(first);
        QVERIFY(crashed.waitUntilLocked());
        QVERIFY(crashed.kill());
    }
    {
        OtherDesk crashed(second);
        QVERIFY(crashed.waitUntilLocked());
        QVERIFY(crashed.kill());
    }
    QVERIFY(QFileInfo::exists(RecordLock::lockPathFor(first)));

    // Opening the record clears it without asking...
    RecordLock lock;
    LockHolder holder;
    // The file exists, but its writer is dead, so it does not count as held by another desk.
    QVERIFY(!RecordLock::heldByOther(first, holder));
    QCOMPARE(lock.acquire(first, &holder), RecordLock::Result::Acquired);
    // The lock file was rewritten by this process, not merely kept from the killed desk.
    QVERIFY(RecordLock::read(RecordLock::lockPathFor(first), holder));
    QCOMPARE(holder.pid, QCoreApplication::applicationPid());

    // ... and so does the next start for the rest; live locks stay.
    const QString live = record(u"live.kiv"_s);
    OtherDesk other(live);
    QVERIFY(other.waitUntilLocked());
    // Of the three lock files, only the second's writer is dead and not this process, so exactly
    // one is removed.
    QCOMPARE(RecordLock::clearStaleLocks(GetRecordsFolder()), 1);
    QVERIFY(!QFileInfo::exists(RecordLock::lockPathFor(second)));
    QVERIFY(QFileInfo::exists(RecordLock::lockPathFor(first)));
    QVERIFY(QFileInfo::exists(RecordLock::lockPathFor(live)));
    QVERIFY(other.close());
}

// Another computer's process cannot be checked, so only age decides there: at 12 hours less a
// minute the lock is kept, at 12 hours and a minute it is stale. On this computer, liveness of the
// recorded process decides, and host names compare without case. An unreadable file is judged by
// its file time (13 hours: stale). A link in place of the lock is always stale.
void TestRecordLock::staleJudgement_data()
{
    QTest::addColumn<QString>("kind"); // lock, garbage or link
    QTest::addColumn<QString>("host");
    QTest::addColumn<qint64>("pid");   // -1: a live process of another program
    QTest::addColumn<qint64>("ageSecs");
    QTest::addColumn<bool>("stale");

    const QString here = QSysInfo::machineHostName();
    const qint64 self = QCoreApplication::applicationPid();
    QTest::newRow("another computer, this morning") << u"lock"_s << u"desk-2"_s << qint64(4242) << qint64(3 * 3600) << false;
    QTest::newRow("another computer, just under a working day")
        << u"lock"_s << u"desk-2"_s << qint64(4242) << qint64(12 * 3600 - 60) << false;
    QTest::newRow("another computer, over a working day")
        << u"lock"_s << u"desk-2"_s << qint64(4242) << qint64(12 * 3600 + 60) << true;
    QTest::newRow("this computer, process running") << u"lock"_s << here << self << qint64(60) << false;
    QTest::newRow("this computer, host name in another case") << u"lock"_s << here.toUpper() << self << qint64(60) << false;
    // A live process whose number matches but whose program does not is treated as the number
    // having been reused.
    QTest::newRow("this computer, process number now another program's") << u"lock"_s << here << qint64(-1) << qint64(60) << true;
    QTest::newRow("unreadable, fresh") << u"garbage"_s << QString() << qint64(0) << qint64(0) << false;
    QTest::newRow("unreadable, over a working day") << u"garbage"_s << QString() << qint64(0) << qint64(13 * 3600) << true;
    QTest::newRow("a link in place of the lock") << u"link"_s << QString() << qint64(0) << qint64(0) << true;
}

void TestRecordLock::staleJudgement()
{
    QFETCH(QString, kind);
    QFETCH(QString, host);
    QFETCH(qint64, pid);
    QFETCH(qint64, ageSecs);
    QFETCH(bool, stale);

    const QString path = record(u"judged.kiv"_s);
    const QString lockPath = RecordLock::lockPathFor(path);
    // For the -1 row, a "sleep" process supplies a process number that is alive but belongs to
    // another program; it must be on the PATH.
    QProcess sleeper;
    if (pid == -1) {
        sleeper.start(u"sleep"_s, {u"60"_s});
        QVERIFY(sleeper.waitForStarted());
        pid = sleeper.processId();
    }
    if (kind == u"lock"_s) {
        // A lock of this very process would count as its own; tell it by the program name.
        writeLock(path, lockObject(host, pid, u"other-desk-program"_s, ageSecs));
        // For rows naming this process, the lock is rewritten with this executable's file name, so
        // it is recognised as this process's own.
        if (pid == QCoreApplication::applicationPid()) {
            QJsonObject object = lockObject(host, pid, QFileInfo(QCoreApplication::applicationFilePath()).fileName(), ageSecs);
            writeLock(path, object);
        }
    } else if (kind == u"garbage"_s) {
        QFile file(lockPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{not a lock");
        file.close();
        if (ageSecs) {
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSecs), QFileDevice::FileModificationTime));
        }
    } else {
        // The link points at a path that does not exist.
        QVERIFY(QFile::link(m_dir->path() + u"/elsewhere"_s, lockPath));
    }

    LockHolder holder;
    // read must succeed for garbage and for a link too, filling holder with what it can; the
    // judgement then works from holder alone.
    QVERIFY(RecordLock::read(lockPath, holder));
    // The early return skips the acquire below, and no sleeper was started for these rows.
    if (pid == QCoreApplication::applicationPid()) {
        // This process holds it: never stale, and not "another desk" either.
        QCOMPARE(RecordLock::isStale(holder, QDateTime::currentDateTimeUtc()), false);
        QVERIFY(!RecordLock::heldByOther(path, holder));
        return;
    }
    QCOMPARE(RecordLock::isStale(holder, QDateTime::currentDateTimeUtc()), stale);
    RecordLock lock;
    // A stale lock is taken over; a fresh one is refused and reported in holder.
    QCOMPARE(lock.acquire(path, &holder), stale ? RecordLock::Result::Acquired : RecordLock::Result::HeldByOther);
    if (!stale && kind == u"lock"_s)
        QCOMPARE(holder.host, host);
    // Ends the sleeper of the -1 row; for other rows it was never started.
    sleeper.kill();
    sleeper.waitForFinished();
}

// A desk whose clock runs 40 days ahead: its lock's date tells nothing, the lock file's
// own time tells its age; when that is ahead too, the lock is kept and shown as it is.
void TestRecordLock::lockDatedAhead_data()
{
    QTest::addColumn<qint64>("fileAgeSecs"); // negative: the file's time is ahead as well
    QTest::addColumn<bool>("stale");
    QTest::newRow("written this morning") << qint64(3 * 3600) << false;
    QTest::newRow("written over a working day ago") << qint64(13 * 3600) << true;
    // With both the lock's date and the file's time 40 days ahead, nothing shows the lock's age,
    // so it is kept.
    QTest::newRow("file time ahead as well") << qint64(-40 * 86400) << false;
}

void TestRecordLock::lockDatedAhead()
{
    QFETCH(qint64, fileAgeSecs);
    QFETCH(bool, stale);
    const QString path = record(u"ahead.kiv"_s);
    const qint64 ahead = 40 * 86400;
    // A negative age puts "since" 40 days in the future. fileAgeSecs then sets the file's own
    // time: in the past for the first two rows, 40 days ahead for the last.
    writeLock(path, lockObject(u"desk-2"_s, 4242, u"other-desk-program"_s, -ahead), fileAgeSecs);
    LockHolder holder;
    QVERIFY(RecordLock::read(RecordLock::lockPathFor(path), holder));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QCOMPARE(RecordLock::isStale(holder, now), stale);
    // Told as open since the file was written, not since a day weeks away.
    if (fileAgeSecs > 0)
        QVERIFY(qAbs(holder.since.secsTo(now) - fileAgeSecs) < 120);
    RecordLock lock;
    QCOMPARE(lock.acquire(path, &holder), stale ? RecordLock::Result::Acquired : RecordLock::Result::HeldByOther);
}

// A symbolic link sits where the lock file goes. acquire must replace it with its own regular,
// owner-only file rather than write through it, so the linked file keeps "keep me".
void TestRecordLock::neverWritesThroughALink()
{
    const QString path = record(u"linked.kiv"_s);
    const QString target = m_dir->path() + u"/precious.txt"_s;
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    QVERIFY(QFile::link(target, RecordLock::lockPathFor(path)));

    RecordLock lock;
    // The holder argument can be left out when who holds the lock is not needed.
    QCOMPARE(lock.acquire(path), RecordLock::Result::Acquired);
    QCOMPARE(fileBytes(target), QByteArray("keep me"));
    const QFileInfo info(RecordLock::lockPathFor(path));
    QVERIFY(!info.isSymLink());
    QVERIFY(info.isFile());
    QCOMPARE(info.permissions() & 0x0077, QFileDevice::Permissions());
}

// After another desk has replaced this desk's lock, release must leave the new lock in place. The
// tests expect release to remove only a lock that is still this desk's own.
void TestRecordLock::releaseLeavesAnotherDesksLock()
{
    const QString path = record(u"taken.kiv"_s);
    RecordLock lock;
    QCOMPARE(lock.acquire(path), RecordLock::Result::Acquired);
    // Another desk found it stale (a clock far ahead, say) and took it since.
    QFile::remove(RecordLock::lockPathFor(path));
    // Host desk-2 and age 0 make this a fresh lock of another computer.
    writeLock(path, lockObject(u"desk-2"_s, 4242, u"kestrova"_s, 0));
    lock.release();
    LockHolder holder;
    QVERIFY(RecordLock::heldByOther(path, holder));
    QCOMPARE(holder.host, u"desk-2"_s);
}

void TestRecordLock::viewOpenTellsWhoHasTheRecord()
{
    startView();
    const QString path = record(u"okafor.kiv"_s, u"Okafor"_s);
    OtherDesk other(path);
    QVERIFY(other.waitUntilLocked());

    // Cancel: nothing is opened.
    Prompts::setNextFileName(path);
    // Answer 2 cancels the open-at-another-desk question.
    Prompts::setNextAnswer(2);
    m_view->OpenRecord();
    // The only message is the lock question, which names the file, who holds it and since when.
    QCOMPARE(EngineTest::messageTexts().size(), 1);
    const QString asked = EngineTest::messageTexts().constFirst();
    QVERIFY2(asked.startsWith(u"okafor.kiv is open at another desk."_s), qPrintable(asked));
    QVERIFY2(asked.contains(RecordLock::thisProcess().user + u" on "_s + QSysInfo::machineHostName()), qPrintable(asked));
    QVERIFY2(asked.contains(u" has had it open since "_s), qPrintable(asked));
    QVERIFY(m_view->RecordPath().isEmpty());
    // Nothing was loaded into the form.
    QCOMPARE(field(u"patient"_s, u"lastName"_s), QString());
    QVERIFY(other.close());
}

void TestRecordLock::readOnlySaveAsksForANewFile()
{
    startView();
    const QString path = record(u"okafor.kiv"_s, u"Okafor"_s);
    const QByteArray before = fileBytes(path);
    OtherDesk other(path);
    QVERIFY(other.waitUntilLocked());

    Prompts::setNextFileName(path);
    // The question's answers are numbered from 0; here 0 opens the record read-only.
    Prompts::setNextAnswer(0); // Open Read-Only
    m_view->OpenRecord();
    QCOMPARE(m_view->RecordPath(), path);
    QVERIFY(m_view->IsReadOnly());
    QVERIFY2(m_frame->windowTitle().endsWith(u" - okafor.kiv (read-only)[*] - Kestrova"_s), qPrintable(m_frame->windowTitle()));
    QCOMPARE(field(u"patient"_s, u"lastName"_s), u"Okafor"_s);
    // The form says so too, above the patient, and what Save will do.
    const QString band = u"(document.getElementById('readOnlyBand').hidden ? 'hidden' : "
                         "document.getElementById('readOnlyBand').textContent.replace(/\\s+/g, ' ').trim())"
                         " + ' | ' + document.getElementById('stripState').textContent"_s;
    // The page updates asynchronously, so this waits until the band has left its state before
    // loading.
    QVERIFY(EngineTest::waitUntil([&] { return pageText(band) != u"hidden | Opened from file"_s; }));
    QCOMPARE(pageText(band), u"Read-only. Another desk has this record open. The form can be changed, but Save will "
                             "ask for another name: this file stays as it is. | Read-only"_s);

    // A plain Save asks for a file; cancelled, nothing is written.
    Prompts::clearTestRecords();
    // A read-only record never writes to its own file: the plain Save asks for a file name. With
    // none queued, the request is cancelled and nothing is written.
    m_view->SaveRecord(false);
    QCOMPARE(Prompts::fileRequests().size(), 1);
    QVERIFY(Prompts::fileRequests().constFirst().save);
    QCOMPARE(fileBytes(path), before);

    // Choosing the open file itself is asked about, and refused here.
    Prompts::setNextFileName(path);
    // Picking the open file itself raises a question; answer 1 refuses, and the file stays
    // unchanged.
    Prompts::setNextAnswer(1);
    m_view->SaveRecord(false);
    QCOMPARE(fileBytes(path), before);

    const QString copy = GetRecordsFolder() + u"/okafor-copy.kiv"_s;
    Prompts::setNextFileName(copy);
    // Saving to a new name switches the view to that file, ends read-only and takes the copy's
    // lock for this process.
    m_view->SaveRecord(false);
    QVERIFY(QFileInfo::exists(copy));
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(m_view->RecordPath(), copy);
    QVERIFY(!m_view->IsReadOnly());
    QVERIFY2(m_frame->windowTitle().endsWith(u" - okafor-copy.kiv[*] - Kestrova"_s), qPrintable(m_frame->windowTitle()));
    QVERIFY(EngineTest::waitUntil([&] { return pageText(band) == u"hidden | Saved"_s; }));
    LockHolder holder;
    QVERIFY(RecordLock::read(RecordLock::lockPathFor(copy), holder));
    QCOMPARE(holder.pid, QCoreApplication::applicationPid());
    QVERIFY(other.close());
}

void TestRecordLock::openAnywaySavesWithoutAskingAgain()
{
    startView();
    const QString path = record(u"okafor.kiv"_s, u"Okafor"_s);
    OtherDesk other(path);
    QVERIFY(other.waitUntilLocked());
    Prompts::setNextFileName(path);
    // Answer 1 opens the record for writing despite the other desk's lock.
    Prompts::setNextAnswer(1); // Open Anyway
    m_view->OpenRecord();
    QCOMPARE(m_view->RecordPath(), path);
    QVERIFY(!m_view->IsReadOnly());

    Prompts::clearTestRecords();
    m_view->SaveRecord(false);
    // Having chosen Open Anyway, the user is not asked again on Save, and no file name is
    // requested.
    QVERIFY(EngineTest::messageTexts().isEmpty());
    QVERIFY(Prompts::fileRequests().isEmpty());
    // The other desk's lock is theirs: it stays.
    LockHolder holder;
    // Open Anyway does not take the lock over: it is still the child's.
    QVERIFY(RecordLock::heldByOther(path, holder));
    QCOMPARE(holder.pid, other.pid());
    QVERIFY(other.close());
}

void TestRecordLock::newAndOpenReleaseTheLock()
{
    startView();
    const QString first = record(u"first.kiv"_s);
    const QString second = record(u"second.kiv"_s);
    Prompts::setNextFileName(first);
    m_view->OpenRecord();
    QVERIFY(QFileInfo::exists(RecordLock::lockPathFor(first)));
    Prompts::setNextFileName(second);
    m_view->OpenRecord();
    QCOMPARE(m_view->RecordPath(), second);
    QVERIFY(!QFileInfo::exists(RecordLock::lockPathFor(first)));
    // Opening another record releases the first's lock and takes the second's.
    QVERIFY(QFileInfo::exists(RecordLock::lockPathFor(second)));
    // The same record opened again keeps its lock.
    Prompts::setNextFileName(second);
    m_view->OpenRecord();
    QVERIFY(QFileInfo::exists(RecordLock::lockPathFor(second)));
    QVERIFY(EngineTest::messageTexts().isEmpty());

    m_view->NewRecord();
    // Starting a new record releases the open record's lock.
    QVERIFY(!QFileInfo::exists(RecordLock::lockPathFor(second)));

    // Closing the program (the view going away) removes it too.
    Prompts::setNextFileName(first);
    m_view->OpenRecord();
    QVERIFY(QFileInfo::exists(RecordLock::lockPathFor(first)));
    // Destroying the view releases the lock of the record it has open.
    m_view.reset();
    QVERIFY(!QFileInfo::exists(RecordLock::lockPathFor(first)));
}

void TestRecordLock::saveOverARecordOpenElsewhereAsks()
{
    startView();
    const QString path = record(u"okafor.kiv"_s, u"Okafor"_s);
    const QByteArray before = fileBytes(path);
    OtherDesk other(path);
    QVERIFY(other.waitUntilLocked());

    // A new form saved over the record another desk has open: the question naming whose
    // record it is comes first, then the one naming the other desk.
    Prompts::setNextFileName(path);
    // SaveRecord(true) with a new form onto the same path. Queued answers are used in order: 0
    // answers the replace question, then 1 cancels the open-elsewhere question.
    Prompts::setNextAnswer(0); // Replace
    Prompts::setNextAnswer(1); // Cancel
    m_view->SaveRecord(true);
    // Two questions: replace first, then the one naming the other desk.
    QCOMPARE(EngineTest::messageTexts().size(), 2);
    QVERIFY(EngineTest::messageTexts().constLast().contains(u" has had it open since "_s));
    QCOMPARE(fileBytes(path), before);
    // The cancelled save leaves the view without a record path.
    QVERIFY(m_view->RecordPath().isEmpty());

    Prompts::setNextFileName(path);
    Prompts::setNextAnswer(0); // Replace
    // Replacing, then saving anyway, writes over the file even though the other desk still holds
    // it.
    Prompts::setNextAnswer(0); // Save Anyway
    m_view->SaveRecord(true);
    QVERIFY(fileBytes(path) != before);
    QCOMPARE(m_view->RecordPath(), path);
    QVERIFY(other.close());
}

// The Registry worksheet's Mark Reported: the record goes through Open, the page and
// Save, so a desk that has it open is asked about as for any save.
void TestRecordLock::markReportedOpensSetsAndSaves()
{
    startView();
    const QString path = GetRecordsFolder() + u"/driver.kiv"_s;
    // A record carrying the MCSA-5875 form with a determination; Mark Reported must add to this
    // data, not replace it.
    const QJsonObject dotRecord{{u"format"_s, u"kestrova-record"_s}, {u"version"_s, 1},
                             {u"forms"_s, QJsonArray{u"face-sheet"_s, u"mcsa-5875"_s}},
                             {u"shared"_s, QJsonObject{{u"patient"_s, QJsonObject{{u"lastName"_s, u"Okafor"_s}}},
                                                       {u"visit"_s, QJsonObject{{u"examDate"_s, u"2026-12-12"_s}}}}},
                             {u"formData"_s, QJsonObject{{u"mcsa-5875"_s, QJsonObject{{u"determination"_s, u"meets2y"_s}}}}}};
    QVERIFY(WriteUtf8File(path, QString::fromUtf8(QJsonDocument(dotRecord).toJson(QJsonDocument::Compact))));
    const QByteArray before = fileBytes(path);

    // Another desk has it: read-only is chosen, nothing is written, and the user is
    // told why, twice over as the form then already shows it read-only.
    {
        OtherDesk other(path);
        QVERIFY(other.waitUntilLocked());
        // The second attempt starts with the form already showing the record read-only, and must
        // still ask the lock question and explain the refusal. Answer 0 picks read-only.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            Prompts::clearTestRecords();
            Prompts::setNextAnswer(0);
            QVERIFY(!m_view->MarkReportedToRegistry(path));
            QCOMPARE(fileBytes(path), before);
            // The lock question, then why nothing was marked.
            QCOMPARE(EngineTest::messageTexts().size(), 2);
            QCOMPARE(EngineTest::messageTexts().constLast(), ViewTexts::markReportedReadOnly());
        }
        QVERIFY(other.close());
    }

    // reportedAt has only minutes, so it can fall up to 59 seconds before the call. Started at
    // 10:15:40, it reads back as 10:15:00, which only this 60-second margin admits. Local time is
    // used to match the format.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-60);
    QVERIFY(m_view->MarkReportedToRegistry(path));
    QString text;
    QVERIFY(ReadUtf8File(path, text));
    const QJsonObject dot = QJsonDocument::fromJson(text.toUtf8()).object()[u"formData"_s][u"mcsa-5875"_s].toObject();
    QCOMPARE(dot.value(u"reported"_s).toBool(), true);
    const QDateTime when = QDateTime::fromString(dot.value(u"reportedAt"_s).toString(), u"yyyy-MM-dd HH:mm"_s);
    QVERIFY2(when.isValid() && when >= start && when <= QDateTime::currentDateTime(), qPrintable(text));
    // The existing determination is kept beside the new reported fields.
    QCOMPARE(dot.value(u"determination"_s).toString(), u"meets2y"_s);
    QCOMPARE(m_view->RecordPath(), path);
    // The save completed, so nothing is left unsaved.
    QVERIFY(!m_view->HasUnsavedWork());

    // A record without the MCSA-5875 is refused and left as it was.
    const QString other = record(u"no-dot.kiv"_s);
    const QByteArray otherBefore = fileBytes(other);
    Prompts::clearTestRecords();
    // A record without the MCSA-5875 form is refused with one message and left byte for byte as it
    // was.
    QVERIFY(!m_view->MarkReportedToRegistry(other));
    QCOMPARE(fileBytes(other), otherBefore);
    QCOMPARE(EngineTest::messageTexts().size(), 1);
}

int main(int argc, char** argv)
{
    // Child mode for OtherDesk: exactly the hold argument and a record path.
    if (argc == 3 && QByteArray(argv[1]) == kHoldArgument) {
        QCoreApplication app(argc, argv);
        RecordLock lock;
        // Exit code 2 without printing tells the parent that acquire failed; waitUntilLocked then
        // returns false.
        if (lock.acquire(QString::fromLocal8Bit(argv[2])) != RecordLock::Result::Acquired)
            return 2;
        std::puts("locked");
        // Standard output to a pipe is buffered, so without the flush the parent would not see
        // "locked" until the child exits.
        std::fflush(stdout);
        char c;
        // Blocks until standard input reaches its end, which OtherDesk::close causes. Returning
        // then destroys the lock, which the tests expect to remove the file.
        while (std::fread(&c, 1, 1, stdin) == 1) {
        }
        return 0;
    }
    // Any other arguments run the test cases through EngineTest.
    return EngineTest::run<TestRecordLock>(argc, argv);
}

#include "tst_recordlock.moc"
