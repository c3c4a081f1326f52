// Hostile and broken record files, opened one after the other through the Open
// command: no script of theirs runs, no page command fires, the form shows either a
// clear message or the data as plain text, and the program keeps working. And the
// page's Content-Security-Policy forbids inline and remote script and every network
// request, while the program's own script calls still run.

#include "desk/RecordTableModel.h"
#include "host/Prompts.h"
#include "storage/PlainText.h"
#include "desk/RecentRecords.h"
#include "storage/PrivateFiles.h"
#include "storage/RecordIndex.h"
#include "storage/RecordLock.h"
#include "storage/RecoveryStore.h"
#include "storage/TextFiles.h"
#include "tests/EngineTest.h"
#include "view/CKestrovaView.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using EngineTest::messageTexts;

namespace {

const QString kOpenFailed = u"Could not open the selected occupational-health record."_s;

bool putBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray recordWithValue(const QByteArray& value)
{
    return "\xEF\xBB\xBF{\"format\":\"kestrova-record\",\"version\":1,\"shared\":{\"patient\":{\"lastName\":\""
           + value + "\"}}}";
}

// Anything a payload would leave behind if it had run: its marker, a polluted
// prototype, or elements of its own in the document.
const QString kNothingRan =
    u"if (window.__hostile !== undefined || window.__evaled !== undefined"
    " || Object.prototype.polluted !== undefined || window.polluted !== undefined) throw 1;"
    "if (document.querySelectorAll('script:not([src]), iframe, base, img[src=\"x\"], #hostileLink,"
    " style, svg[onload]').length) throw 2;"_s;

} // namespace

class TestHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void hostileRecordRunsNothing_data();
    void hostileRecordRunsNothing();
    void programStillWorks();
    void contentPolicyForbidsScriptAndNetwork();
    void commandsOnlyFromOwnPage();
    void namesInQuestionsAreText_data();
    void namesInQuestionsAreText();
    void titleIsolatesTheNameAndKeepsItWhole();
    void isolatedValues_data();
    void isolatedValues();
    void findCellsAreIsolatedText();
    void linksInTheDataFolderAreNotFollowed();
    void linkedDataFolderIsNotWritten();

private:
    void settle();
    void startClean();
    QString pageText(const QString& expression);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_frame;
    std::unique_ptr<CKestrovaView> m_view;
    QStringList m_navigations;
    int m_opened = 0;
};

void TestHostile::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Before the first use of the settings, which fixes where they are.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(u"config"_s)));
    QCoreApplication::setOrganizationName(u"Quorvane"_s);
    EngineTest::useScratchData(m_dir->filePath(u"data"_s));
    m_frame = std::make_unique<QWidget>();
    m_view = std::make_unique<CKestrovaView>();
    m_view->setFrame(m_frame.get());
    // Every navigation the page starts is noted before the view handles it.
    auto inner = m_view->host()->beforeNavigate;
    m_view->host()->beforeNavigate = [this, inner](const QString& url, bool isMainFrame) {
        m_navigations << url;
        return inner(url, isMainFrame);
    };
    QVERIFY(EngineTest::loadFormsPage(*m_view));
}

void TestHostile::cleanupTestCase()
{
    qInfo("hostile record files opened: %d", m_opened);
    m_view.reset();
    m_frame.reset();
    m_dir.reset();
}

void TestHostile::init()
{
    Prompts::clearTestRecords();
    m_navigations.clear();
}

// Gives a payload that would act later (an image's error handler, a timer) its chance.
void TestHostile::settle()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_view->IsIdle(), 60000);
    QTest::qWait(500);
    QTRY_VERIFY_WITH_TIMEOUT(m_view->IsIdle(), 60000);
}

// A new form, whatever the last test left unsaved.
void TestHostile::startClean()
{
    Prompts::setNextAnswer(1); // Don't Save, if asked
    m_view->NewRecord();
    settle();
    Prompts::clearTestRecords();
}

QString TestHostile::pageText(const QString& expression)
{
    if (!m_view->ExecuteScript(u"document.getElementById('nativeBuffer').value=String(%1);"_s.arg(expression)))
        return u"<script failed>"_s;
    QString text;
    m_view->ReadNativeBuffer(text);
    return text;
}

void TestHostile::hostileRecordRunsNothing_data()
{
    QTest::addColumn<QString>("path");
    const QDir folder(QStringLiteral(KESTROVA_SOURCE_DIR "/tests/data/hostile"));
    const QStringList names = folder.entryList({u"*.kiv"_s}, QDir::Files, QDir::Name);
    QVERIFY(names.size() >= 20);
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << folder.filePath(name);

    // The big ones are made here rather than kept in the source tree.
    const QString made = m_dir->filePath(u"made"_s);
    QVERIFY(QDir().mkpath(made));
    const auto add = [&](const char* name, const QByteArray& bytes) {
        const QString path = made + u'/' + QString::fromLatin1(name);
        QVERIFY(putBytes(path, bytes));
        QTest::newRow(name) << path;
    };
    add("a-long-value.kiv", recordWithValue(QByteArray(65537, 'v')));
    add("script-in-a-long-value.kiv",
        recordWithValue(QByteArray("<script>window.__hostile=1</script>").leftJustified(65536, 'v')));
    add("nested-a-million-deep.kiv", QByteArray(1000000, '[') + QByteArray(1000000, ']'));
    add("a-huge-string-in-an-unknown-place.kiv",
        "{\"format\":\"kestrova-record\",\"version\":1,\"x\":\"" + QByteArray(20 * 1024 * 1024, 'h') + "\"}");
    QByteArray manyKeys = "\xEF\xBB\xBF{\"format\":\"kestrova-record\",\"version\":1,\"shared\":{\"patient\":{";
    for (int i = 0; i < 5000; ++i)
        manyKeys += "\"k" + QByteArray::number(i) + "\":\"<b onmouseover=window.__hostile=1>" + QByteArray::number(i) + "\",";
    manyKeys.chop(1);
    add("five-thousand-fields.kiv", manyKeys + "}}}");
    add("thirty-mib-of-blanks-around-a-record.kiv",
        QByteArray(15 * 1024 * 1024, ' ') + recordWithValue("<img src=x onerror=window.__hostile=1>").mid(3)
            + QByteArray(15 * 1024 * 1024, '\n'));
}

void TestHostile::hostileRecordRunsNothing()
{
    QFETCH(QString, path);
    const QString before = m_view->RecordPath();

    Prompts::setNextFileName(path);
    m_view->OpenRecord();
    ++m_opened;
    settle();

    QVERIFY2(m_navigations.isEmpty(), qPrintable(m_navigations.join(u", "_s)));
    QVERIFY(m_view->ExecuteScript(kNothingRan));
    QVERIFY2(m_frame->windowTitle().endsWith(u"[*] - Kestrova"_s), qPrintable(m_frame->windowTitle()));

    if (messageTexts().isEmpty()) {
        // Taken as a record: the path follows, and what the file held is shown as text.
        QCOMPARE(m_view->RecordPath(), path);
        QVERIFY(pageText(u"collectRecord()"_s).startsWith(u"{"_s));
    } else {
        // Refused: the user is told, and the page says why in its own message bar.
        QCOMPARE(EngineTest::messageHeads(), QStringList{kOpenFailed});
        QCOMPARE(m_view->RecordPath(), before);
        QCOMPARE(pageText(u"document.getElementById('messageBar').hidden"_s), u"false"_s);
        QVERIFY(!pageText(u"document.getElementById('messageText').textContent"_s).isEmpty());
    }
}

// After every hostile file, saving and opening still do their work.
void TestHostile::programStillWorks()
{
    const QString path = m_dir->filePath(u"after.kiv"_s);
    Prompts::setNextFileName(path);
    m_view->SaveRecord(true);
    QCOMPARE(messageTexts(), QStringList());
    QString saved;
    QVERIFY(ReadUtf8File(path, saved));
    QVERIFY(saved.contains(u"kestrova-record"_s));

    // A record holding script, opened and saved again, keeps it as the very same text.
    const QString payload = u"<script>window.__hostile=1</script> kiv:exit"_s;
    const QString script = m_dir->filePath(u"script.kiv"_s);
    QVERIFY(putBytes(script, recordWithValue(payload.toUtf8())));
    Prompts::setNextFileName(script);
    m_view->OpenRecord();
    settle();
    QCOMPARE(messageTexts(), QStringList());
    QCOMPARE(pageText(u"JSON.parse(collectRecord()).shared.patient.lastName"_s), payload);
    QVERIFY(m_view->ExecuteScript(kNothingRan));
    QVERIFY(m_navigations.isEmpty());
}

void TestHostile::contentPolicyForbidsScriptAndNetwork()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    int connections = 0;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            ++connections;
            socket->deleteLater();
        }
    });
    const QString remote = u"http://127.0.0.1:%1/"_s.arg(server.serverPort());

    // The program's own calls run (no inline script in the page needed for them).
    QVERIFY(m_view->ExecuteScript(u"window.__ownCall = 1;"_s));
    QCOMPARE(pageText(u"window.__ownCall"_s), u"1"_s);

    // Everything a payload could try once it had a foothold in the document.
    QVERIFY(m_view->ExecuteScript(uR"(
        try { (function (remote) {
            var s = document.createElement('script');
            s.textContent = 'window.__hostile = "inline"';
            document.body.appendChild(s);
            var r = document.createElement('script');
            r.src = remote + 'remote.js';
            document.body.appendChild(r);
            var i = document.createElement('img');
            i.src = remote + 'image.png';
            document.body.appendChild(i);
            var l = document.createElement('link');
            l.rel = 'stylesheet'; l.href = remote + 'style.css';
            document.head.appendChild(l);
            var f = document.createElement('iframe');
            f.src = remote + 'frame.html';
            document.body.appendChild(f);
            fetch(remote + 'fetch').catch(function () {});
            try { var x = new XMLHttpRequest(); x.open('GET', remote + 'xhr'); x.send(); } catch (e) {}
            try { new WebSocket(remote.replace('http', 'ws') + 'socket'); } catch (e) {}
            try { navigator.sendBeacon(remote + 'beacon', 'x'); } catch (e) {}
            var d = document.createElement('div');
            d.innerHTML = '<img src="x" onerror="window.__hostile=\'handler\'">';
            document.body.appendChild(d);
            setTimeout('window.__hostile = "timer string"', 0);
            setTimeout(function () {
                try { eval('window.__evaled = 1'); } catch (e) {}
                try { (new Function('window.__evaled = 2'))(); } catch (e) {}
            }, 0);
        })(); } catch (e) { document.getElementById('nativeBuffer').value = String(e); throw e; })"_s.replace(u"})();"_s, u"})('"_s + remote + u"');"_s)));
    // Nothing may happen: the payloads get time to try.
    QTest::qWait(2000);
    QTRY_VERIFY_WITH_TIMEOUT(m_view->IsIdle(), 60000);

    QCOMPARE(connections, 0);
    QCOMPARE(pageText(u"typeof window.__hostile"_s), u"undefined"_s);
    QCOMPARE(pageText(u"typeof window.__evaled"_s), u"undefined"_s);
    // The program's buffer still carries text both ways.
    QVERIFY(m_view->WriteNativeBuffer(u"still \u00e9 working"_s));
    QString back;
    QVERIFY(m_view->ReadNativeBuffer(back));
    QCOMPARE(back, u"still \u00e9 working"_s);
    QVERIFY(m_navigations.isEmpty());
    QVERIFY(m_view->ExecuteScript(u"document.querySelectorAll('iframe, script:not([src]), link[href^=\"http\"],"
                                  " img[src^=\"http\"], script[src^=\"http\"]').forEach(function (e) { e.remove(); });"
                                  "document.querySelectorAll('img[src=\"x\"]').forEach(function (e) { e.remove(); });"_s));
}

// A document other than the forms page, reached by a link, asks for commands: they are
// cancelled and nothing runs. Back on the forms page, commands work again.
void TestHostile::commandsOnlyFromOwnPage()
{
    const QString other = m_dir->filePath(u"elsewhere.html"_s);
    QVERIFY(putBytes(other, "<!DOCTYPE html><html><body><a id=go href='kiv:save-as'>x</a><script>"
                            "window.addEventListener('load', function () { setTimeout(function () {"
                            " location.href = 'kiv:open'; window.open('kiv:exit');"
                            " document.getElementById('go').click(); }, 100); });</script></body></html>"));
    QSignalSpy complete(m_view->host(), &WebHost::documentComplete);
    QVERIFY(m_view->ExecuteScript(u"location.href = %1;"_s.arg(
        u"'"_s + QUrl::fromLocalFile(other).toString(QUrl::FullyEncoded) + u"'"_s)));
    QTRY_VERIFY_WITH_TIMEOUT(m_navigations.filter(u"kiv:"_s).size() >= 3, 60000);
    settle();
    QCOMPARE(Prompts::fileRequests().size(), 0);
    QCOMPARE(messageTexts(), QStringList());

    m_navigations.clear();
    QVERIFY(m_view->LoadHtmlInterfaceFrom(QStringLiteral(KESTROVA_BUILD_DIR)));
    QTRY_VERIFY_WITH_TIMEOUT(complete.size() >= 2, 60000);
    settle();
    QVERIFY(m_view->ExecuteScript(u"location.href = 'kiv:open';"_s));
    QTRY_COMPARE_WITH_TIMEOUT(Prompts::fileRequests().size(), 1, 60000);
}

namespace {

const QChar kFsi(0x2068);
const QChar kPdi(0x2069);

QByteArray recordNamed(const QString& last, const QString& first)
{
    const QJsonObject patient{{u"lastName"_s, last}, {u"firstName"_s, first}};
    const QJsonObject record{{u"format"_s, u"kestrova-record"_s},
                             {u"version"_s, 1},
                             {u"shared"_s, QJsonObject{{u"patient"_s, patient}}}};
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

QString unsavedRecord()
{
    return QString::fromUtf8(recordNamed(u"Doe"_s, u"Ann"_s));
}

} // namespace

// A name or a file name that looks like markup shows as the very characters it holds in
// every question about it: Qt reads a text with "<h1>" in it as markup unless told not to.
void TestHostile::namesInQuestionsAreText_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("heading and image") << u"<h1>Big</h1><img src=x>"_s;
    QTest::newRow("bold and entity") << u"<b>Doe</b>&amp;co"_s;
    QTest::newRow("link") << u"<a href=kiv:exit>Doe</a>"_s;
    QTest::newRow("table") << u"<table><tr><td>Doe</td></tr></table>"_s;
}

void TestHostile::namesInQuestionsAreText()
{
    QFETCH(QString, name);
    const QString path = m_dir->filePath(QString(name).replace(u'/', u'|') + u".kiv"_s);
    QVERIFY(putBytes(path, recordNamed(name, u"Ann"_s)));

    startClean();
    Prompts::setNextFileName(path);
    m_view->OpenRecord();
    settle();
    QCOMPARE(m_view->RecordPath(), path);

    // "Save changes to ...?"
    m_view->OnRecordChanged();
    Prompts::clearTestRecords();
    m_view->NewRecord(); // no answer queued: cancelled
    QCOMPARE(Prompts::shownMessages().size(), 1);
    Prompts::ShownMessage asked = Prompts::shownMessages().constFirst();
    QCOMPARE(asked.format, Qt::PlainText);
    QVERIFY2(asked.text.contains(name + u", Ann"_s), qPrintable(asked.text));

    // Another desk holds the file: the question names it.
    const QJsonObject lock{{u"user"_s, u"<i>nurse</i>"_s},
                           {u"host"_s, u"other-desk"_s},
                           {u"pid"_s, 4242},
                           {u"program"_s, u"kestrova"_s},
                           {u"since"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                           {u"token"_s, u"t"_s}};
    QVERIFY(putBytes(RecordLock::lockPathFor(path), QJsonDocument(lock).toJson(QJsonDocument::Compact)));
    Prompts::clearTestRecords();
    Prompts::setNextAnswer(1); // Don't Save the changes; then no answer: not opened
    Prompts::setNextFileName(path);
    m_view->OpenRecord();
    settle();
    QVERIFY2(Prompts::shownMessages().size() == 2, qPrintable(messageTexts().join(u"|"_s)));
    asked = Prompts::shownMessages().constLast();
    QCOMPARE(asked.format, Qt::PlainText);
    QVERIFY2(asked.text.contains(QFileInfo(path).fileName()) && asked.text.contains(u"<i>nurse</i>"_s),
             qPrintable(asked.text));
    QFile::remove(RecordLock::lockPathFor(path));
}

// A right-to-left override in a name reorders nothing beyond the name, and a NUL in it
// never cuts the title short.
void TestHostile::titleIsolatesTheNameAndKeepsItWhole()
{
    const QString last = u"ABC\u202EDEF"_s + QChar(0) + u"GHI"_s;
    const QString path = m_dir->filePath(u"override\u202Ename.kiv"_s);
    QVERIFY(putBytes(path, recordNamed(last, u"Jo"_s)));
    startClean();
    Prompts::setNextFileName(path);
    m_view->OpenRecord();
    settle();
    QCOMPARE(m_view->RecordPath(), path);
    const QString title = m_frame->windowTitle();
    const QString expected = kFsi + u"ABC\u202EDEF GHI"_s + kPdi + u", Jo - "_s + kFsi + u"override\u202Ename.kiv"_s
                             + kPdi + u"[*] - Kestrova"_s;
    QCOMPARE(title, expected);
}

void TestHostile::isolatedValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    const QString fsi = kFsi, pdi = kPdi;
    QTest::newRow("plain") << u"Doe-Smith, Jane"_s << u"Doe-Smith, Jane"_s;
    QTest::newRow("markup stays as it is") << u"<h1>x</h1>"_s << u"<h1>x</h1>"_s;
    QTest::newRow("right-to-left override") << u"ab\u202Ecd"_s << fsi + u"ab\u202Ecd"_s + pdi;
    QTest::newRow("Hebrew letters") << u"\u05D0\u05D1 1"_s << fsi + u"\u05D0\u05D1 1"_s + pdi;
    QTest::newRow("NUL, line breaks, tab") << u"a"_s + QChar(0) + u"b\nc\r\td\u2028e"_s << u"a b c  d e"_s;
    // A pop of its own would end the isolate early and leave the override loose.
    QTest::newRow("stray pop") << u"\u2069\u202Ex"_s << fsi + u"\u202Ex"_s + pdi;
    QTest::newRow("unclosed isolate") << u"\u2067x"_s << fsi + u"\u2067x"_s + pdi + pdi;
    QTest::newRow("empty") << QString() << QString();
}

void TestHostile::isolatedValues()
{
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QCOMPARE(PlainText::isolated(value), shown);
}

// Find Record's cells isolate each name part and the file name, and their tooltips are
// text, never markup.
void TestHostile::findCellsAreIsolatedText()
{
    IndexedRecord record;
    record.path = u"/records/<b>x<i>\u202Ey.kiv"_s;
    record.summary.lastName = u"<h1>Doe</h1>\u202Eevil"_s;
    record.summary.firstName = u"Ann"_s;
    RecordTableModel model;
    model.setRecords({record});
    const auto cell = [&](int column, int role) { return model.data(model.index(0, column), role).toString(); };
    QCOMPARE(cell(RecordTableModel::Patient, Qt::DisplayRole),
             kFsi + u"<h1>Doe</h1>\u202Eevil"_s + kPdi + u", Ann"_s);
    QCOMPARE(cell(RecordTableModel::File, Qt::DisplayRole), kFsi + u"<b>x<i>\u202Ey.kiv"_s + kPdi);
    for (int column : {int(RecordTableModel::Patient), int(RecordTableModel::File)}) {
        const QString tip = cell(column, Qt::ToolTipRole);
        QVERIFY2(Qt::mightBeRichText(tip) && tip.contains(u"&lt;"_s) && !tip.contains(u"<h1>"_s)
                     && !tip.contains(u"<b>"_s),
                 qPrintable(tip));
    }
    // Sorting goes by the record's own text.
    QCOMPARE(cell(RecordTableModel::File, RecordTableModel::SortRole), u"<b>x<i>\u202Ey.kiv"_s);
}

// Links planted where the program keeps its own files: the files they point to stay as
// they were, the user is told where a command did not do its work, and the background
// stores refuse and say why.
void TestHostile::linksInTheDataFolderAreNotFollowed()
{
    const QString data = GetDataFolder();
    const QString outside = m_dir->filePath(u"outside"_s);
    QVERIFY(QDir().mkpath(outside));
    const QByteArray kept = "the user's own file\n";
    QStringList victims;
    const auto victim = [&](const QString& name) {
        const QString path = outside + u'/' + name;
        victims << path;
        return putBytes(path, kept) ? path : QString();
    };
    const auto plant = [](const QString& target, const QString& link) {
        QFile::remove(link);
        return QFile::link(target, link);
    };

    // Save Clinic Defaults says it did not save, and why.
    QVERIFY(plant(victim(u"defaults-target"_s), GetDefaultsFilePath()));
    m_view->SaveClinicDefaults();
    QCOMPARE(Prompts::shownMessages().size(), 1);
    QVERIFY2(messageTexts().constFirst().contains(u"symbolic link"_s), qPrintable(messageTexts().constFirst()));
    QVERIFY(PrivateFiles::isLink(GetDefaultsFilePath()));
    QFile::remove(GetDefaultsFilePath());

    // The recovery copies and their journal, in a linked Recovery folder.
    const QString linkedFolder = outside + u"/recovery-target"_s;
    QVERIFY(QDir().mkpath(linkedFolder));
    const QString recoveryRoot = data + u"/LinkedRecovery"_s;
    QVERIFY(plant(linkedFolder, recoveryRoot));
    {
        RecoveryStore store(recoveryRoot);
        store.begin({QString(), FileStamp(), QDateTime::currentDateTimeUtc(), unsavedRecord()}, true);
        store.change(R"(["patient.lastName","Roe"])");
        store.keepCurrentAsPrevious();
        store.waitForWrites();
        QVERIFY(!store.lastSaveSucceeded());
        QVERIFY2(store.lastError().contains(u"symbolic link"_s), qPrintable(store.lastError()));
        QVERIFY(!store.adoptGoneInstance());
    }
    QCOMPARE(QDir(linkedFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    // The index and its journal files: the links are set aside, never followed, and the
    // index made anew, for its owner alone.
    const QString index = data + u"/records-index.sqlite"_s;
    QVERIFY(plant(victim(u"index-target"_s), index));
    QVERIFY(plant(victim(u"wal-target"_s), index + u"-wal"_s));
    QVERIFY(plant(victim(u"shm-target"_s), index + u"-shm"_s));
    {
        RecordIndex records(index);
        QSignalSpy ready(&records, &RecordIndex::ready);
        QSignalSpy setAside(&records, &RecordIndex::damagedIndexSetAside);
        records.rescan(); // the index opens its file when there is work
        QVERIFY(ready.wait(30000));
        QCOMPARE(setAside.size(), 1);
        const QFileInfo made(index);
        QVERIFY(made.isFile() && !made.isSymLink());
        QCOMPARE(made.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
    }

    // The settings: Recent Records and the records folder are not kept through a link.
    const QString settings = QSettings().fileName();
    QVERIFY(QDir().mkpath(QFileInfo(settings).path()));
    QVERIFY(plant(victim(u"settings-target"_s), settings));
    QString cause;
    QVERIFY(!RecentRecords::add(m_dir->filePath(u"some.kiv"_s), &cause));
    QVERIFY2(cause.contains(u"symbolic link"_s), qPrintable(cause));
    QVERIFY(!SetRecordsFolder(outside, &cause));
    QSettings().sync();
    QVERIFY(PrivateFiles::isLink(settings));
    QFile::remove(settings);

    for (const QString& path : victims)
        QCOMPARE(EngineTest::fileBytes(path), kept);
}

// A data folder that is itself a link (put there in its place) is not written through:
// the index is not opened and says why.
void TestHostile::linkedDataFolderIsNotWritten()
{
    const QByteArray home = qgetenv("XDG_DATA_HOME");
    const QString base = m_dir->filePath(u"linked-base"_s);
    const QString target = m_dir->filePath(u"linked-target"_s);
    QVERIFY(QDir().mkpath(base + u"/Quorvane"_s));
    QVERIFY(QDir().mkpath(target));
    QVERIFY(QFile::link(target, base + u"/Quorvane/Kestrova"_s));
    qputenv("XDG_DATA_HOME", QFile::encodeName(base));
    const QString data = GetDataFolder();
    QVERIFY(!TextFiles::linkInDataFolder(data + u"/records-index.sqlite"_s).isEmpty());
    {
        RecordIndex records(data + u"/records-index.sqlite"_s);
        QSignalSpy unavailable(&records, &RecordIndex::unavailable);
        records.rescan();
        QVERIFY(unavailable.wait(30000));
        QVERIFY2(unavailable.constFirst().constFirst().toString().contains(u"symbolic link"_s),
                 qPrintable(unavailable.constFirst().constFirst().toString()));
        RecoveryStore store(RecoveryStore::defaultFolder());
        store.begin({QString(), FileStamp(), QDateTime::currentDateTimeUtc(), unsavedRecord()}, true);
        store.waitForWrites();
        QVERIFY(!store.lastSaveSucceeded());
    }
    qputenv("XDG_DATA_HOME", home);
    QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

int main(int argc, char** argv)
{
    return EngineTest::run<TestHostile>(argc, argv);
}

#include "tst_hostile.moc"
