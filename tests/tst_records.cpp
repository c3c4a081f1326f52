// Record and clinic-defaults commands against the real forms page, with the
// dialogs answered through the prompts seam.

#include "host/Prompts.h"
#include "storage/RecordSummary.h"
#include "storage/TextFiles.h"
#include "tests/EngineTest.h"
#include "view/CKestrovaView.h"
#include "view/CommandIds.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using EngineTest::fileBytes;
using EngineTest::messageTexts;

namespace {

// The exact first sentences the view is expected to show; tests compare message heads against
// these strings, so any change in the view's wording must be made here as well.
const QString kSaveFailed = u"Could not save the occupational-health record."_s;
const QString kOpenFailed = u"Could not open the selected occupational-health record."_s;
const QString kCollectFailed = u"Could not collect the occupational-health information from the form."_s;
const QString kDefaultsFailed = u"Could not save the clinic/provider/employer defaults."_s;

// Builds the smallest record fed to the page's loadRecord: the format tag, version 1 and one
// shared group holding a single key. QJsonObject sorts its keys, so ("patient", "lastName",
// "Okafor") gives
// {"format":"kestrova-record","shared":{"patient":{"lastName":"Okafor"}},"version":1} in compact
// form.
QString recordWith(const QString& group, const QString& key, const QString& value)
{
    QJsonObject shared{{group, QJsonObject{{key, value}}}};
    QJsonObject record{{u"format"_s, u"kestrova-record"_s}, {u"version"_s, 1}, {u"shared"_s, shared}};
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

} // namespace

// Each slot runs against a fresh view, frame and scratch data folder built in init. The Prompts
// seam records every file dialog and message instead of showing it, and a queued file name or
// answer stands in for the user; with nothing queued, the dialog counts as cancelled.
class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void saveAsksOnceThenWritesInPlace();
    void saveAsAlwaysAsksAndCancelChangesNothing();
    void failedSaveKeepsPathAndTitle();
    void collectFailureWritesNothing();
    void openBringsTheRecordBack();
    void openFailures_data();
    void openFailures();
    void newClearsPathAndAppliesDefaults();
    void defaultsApplyOnLoadButNotAfterPageCommand();
    void defaultsSaveAndApplyMessages();
    void defaultsAskBeforeKeepingAnInvalidNpi();
    void menuAndPageCommandGiveSameResult();

private:
    void waitIdle();
    QString field(const QString& group, const QString& key);
    void putRecord(const QString& text);

    // Released in cleanup in the reverse order of creation: first the view, then the frame it was
    // given, and the scratch folder last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_frame;
    std::unique_ptr<CKestrovaView> m_view;
};

void TestRecords::init()
{
    // Scratch data is pointed at the temporary folder and the prompt records are emptied before
    // the view exists. This keeps the records and defaults of each test in their own folder and
    // starts every count at zero.
    m_dir = std::make_unique<QTemporaryDir>();
    EngineTest::useScratchData(m_dir->path());
    Prompts::clearTestRecords();
    m_frame = std::make_unique<QWidget>();
    m_view = std::make_unique<CKestrovaView>();
    m_view->setFrame(m_frame.get());
    QVERIFY(EngineTest::loadFormsPage(*m_view));
}

void TestRecords::cleanup()
{
    // The view was handed a raw pointer to the frame through setFrame, so it must go before the
    // frame.
    m_view.reset();
    m_frame.reset();
    m_dir.reset();
}

void TestRecords::waitIdle()
{
    // Commands sent from the page run asynchronously, so this polls for up to 60 s until the view
    // reports idle.
    QTRY_VERIFY_WITH_TIMEOUT(m_view->IsIdle(), 60000);
}

// Round trip through the page: the script stores the JSON from collectRecord() in the hidden
// nativeBuffer element, and the native side then reads it back. A missing group or key gives an
// empty string, which is why cleared fields are compared to QString(). The sentinel text on a
// script failure makes any comparison fail visibly.
QString TestRecords::field(const QString& group, const QString& key)
{
    if (!m_view->ExecuteScript(u"document.getElementById('nativeBuffer').value=collectRecord();"_s))
        return u"<collect failed>"_s;
    QString text;
    m_view->ReadNativeBuffer(text);
    const QJsonObject record = QJsonDocument::fromJson(text.toUtf8()).object();
    return record.value(u"shared"_s).toObject().value(group).toObject().value(key).toString();
}

// The reverse path: the text goes into nativeBuffer first, and loadRecord then reads it from
// there. If a QVERIFY fails, only this helper returns; the test is already marked as failed, but
// the calling slot carries on.
void TestRecords::putRecord(const QString& text)
{
    QVERIFY(m_view->WriteNativeBuffer(text));
    QVERIFY(m_view->ExecuteScript(u"loadRecord(document.getElementById('nativeBuffer').value);"_s));
}

void TestRecords::saveAsksOnceThenWritesInPlace()
{
    putRecord(recordWith(u"patient"_s, u"lastName"_s, u"Ramírez"_s));
    // No file is open yet, so SaveRecord(false) must ask for a name; the queued path answers that
    // one dialog.
    const QString path = GetRecordsFolder() + u"/a.kiv"_s;
    Prompts::setNextFileName(path);
    m_view->SaveRecord(false);

    // Exactly one save dialog was raised, opened in the records folder and proposing a .kiv file.
    QCOMPARE(Prompts::fileRequests().size(), 1);
    const Prompts::FileRequest asked = Prompts::fileRequests().at(0);
    QVERIFY(asked.save);
    QCOMPARE(asked.folder, GetRecordsFolder());
    // Named after the patient.
    QCOMPARE(asked.fileName, u"Ramirez.kiv"_s);
    QCOMPARE(asked.defaultSuffix, u"kiv"_s);
    QCOMPARE(m_view->RecordPath(), path);
    QVERIFY2(m_frame->windowTitle().endsWith(u" - a.kiv[*] - Kestrova"_s), qPrintable(m_frame->windowTitle()));
    const QByteArray saved = fileBytes(path);
    // The saved bytes begin with the mark in the literal and then the JSON object. The accented
    // last name is written in UTF-8, while the proposed file name had dropped the accent.
    QVERIFY(saved.startsWith("\xEF\xBB\xBF{"));
    QVERIFY(saved.contains("Ram\xC3\xADrez"));

    // A record with a file is saved over it, without a dialog.
    putRecord(recordWith(u"patient"_s, u"lastName"_s, u"Okafor"_s));
    m_view->SaveRecord(false);
    // The count is still one: the record now has a path, so the second save wrote over it with no
    // dialog.
    QCOMPARE(Prompts::fileRequests().size(), 1);
    QVERIFY(fileBytes(path).contains("Okafor"));
    QVERIFY(Prompts::shownMessages().isEmpty());
}

void TestRecords::saveAsAlwaysAsksAndCancelChangesNothing()
{
    const QString path = GetRecordsFolder() + u"/first.kiv"_s;
    Prompts::setNextFileName(path);
    // Save As with a queued answer creates first.kiv. Its bytes are kept to prove that the
    // cancelled Save As below leaves the file untouched.
    m_view->SaveRecord(true);
    const QByteArray before = fileBytes(path);

    m_view->SaveRecord(true); // no answer queued: the dialog is cancelled
    QCOMPARE(Prompts::fileRequests().size(), 2);
    // The expected name comes from the same ProposedRecordFileName applied to the saved file's
    // summary, so the check does not depend on the naming rules.
    QCOMPARE(Prompts::fileRequests().at(1).fileName, ProposedRecordFileName(RecordSummary::fromFile(path)));
    QCOMPARE(m_view->RecordPath(), path);
    QVERIFY2(m_frame->windowTitle().endsWith(u" - first.kiv[*] - Kestrova"_s), qPrintable(m_frame->windowTitle()));
    QCOMPARE(fileBytes(path), before);
    QVERIFY(Prompts::shownMessages().isEmpty());

    const QString second = GetRecordsFolder() + u"/second.kiv"_s;
    Prompts::setNextFileName(second);
    m_view->SaveRecord(true);
    QCOMPARE(m_view->RecordPath(), second);
    QVERIFY(QFile::exists(second));
}

void TestRecords::failedSaveKeepsPathAndTitle()
{
    const QString good = GetRecordsFolder() + u"/good.kiv"_s;
    Prompts::setNextFileName(good);
    m_view->SaveRecord(false);
    // A plain file is created where a folder is expected. Any path under it cannot be created, and
    // the save then fails with a real system error.
    QFile blocker(m_dir->filePath(u"not-a-folder"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const QString target = blocker.fileName() + u"/record.kiv"_s;
    Prompts::setNextFileName(target);
    m_view->SaveRecord(true);
    QCOMPARE(EngineTest::messageHeads(), QStringList{kSaveFailed});
    // The system's cause and the file under the sentence.
    const QStringList lines = messageTexts().constFirst().split(u'\n');
    // The four lines are the sentence, a blank line, the system's cause and the native path, in
    // the same layout that openFailures spells out.
    QCOMPARE(lines.size(), 4);
    // The cause must be real text from the system, not empty and not the generic fallback.
    QVERIFY2(!lines.at(2).isEmpty() && lines.at(2) != u"Unknown error"_s, qPrintable(lines.at(2)));
    QCOMPARE(lines.at(3), QDir::toNativeSeparators(target));
    QCOMPARE(Prompts::shownMessages().at(0).icon, Prompts::Icon::Error);
    // A failed Save As must leave the session on the earlier good file.
    QCOMPARE(m_view->RecordPath(), good);
    QVERIFY2(m_frame->windowTitle().endsWith(u" - good.kiv[*] - Kestrova"_s), qPrintable(m_frame->windowTitle()));
}

void TestRecords::collectFailureWritesNothing()
{
    const QString path = GetRecordsFolder() + u"/kept.kiv"_s;
    putRecord(recordWith(u"patient"_s, u"lastName"_s, u"Keep"_s));
    Prompts::setNextFileName(path);
    m_view->SaveRecord(false);
    const QByteArray before = fileBytes(path);

    // The buffer still holds older text; none of it may reach the patient's file.
    QVERIFY(m_view->WriteNativeBuffer(u"{\"format\":\"kestrova-defaults\"}"_s));
    // The page's collectRecord is replaced with one that throws, so collection fails while
    // nativeBuffer still holds text in the defaults format.
    QVERIFY(m_view->ExecuteScript(u"window.collectRecord = function () { throw new Error('broken'); };"_s));
    m_view->SaveRecord(false);
    m_view->SaveRecord(true);
    // Both Save and Save As report the collect failure. Neither raises a file dialog, so only the
    // request from the first save is counted.
    QCOMPARE(messageTexts(), (QStringList{kCollectFailed, kCollectFailed}));
    QCOMPARE(Prompts::fileRequests().size(), 1);
    QCOMPARE(fileBytes(path), before);

    // Removing collectDefaults makes the defaults save fail in the same way, and no defaults file
    // may appear.
    QVERIFY(m_view->ExecuteScript(u"delete window.collectDefaults;"_s));
    m_view->SaveClinicDefaults();
    QCOMPARE(messageTexts().last(), kDefaultsFailed);
    QVERIFY(!QFile::exists(GetDefaultsFilePath()));
}

void TestRecords::openBringsTheRecordBack()
{
    putRecord(recordWith(u"patient"_s, u"lastName"_s, u"Lindqvist"_s));
    const QString path = GetRecordsFolder() + u"/lindqvist.kiv"_s;
    Prompts::setNextFileName(path);
    m_view->SaveRecord(false);
    m_view->NewRecord();
    QCOMPARE(field(u"patient"_s, u"lastName"_s), QString());
    QVERIFY2(!m_frame->windowTitle().contains(u".kiv"_s) && m_frame->windowTitle().endsWith(u"[*] - Kestrova"_s), qPrintable(m_frame->windowTitle()));

    Prompts::setNextFileName(path);
    m_view->OpenRecord();
    // last() is the open dialog, because the save before it raised the first request. Its filter
    // must offer both .kiv and .json files.
    const Prompts::FileRequest asked = Prompts::fileRequests().last();
    QVERIFY(!asked.save);
    QCOMPARE(asked.folder, GetRecordsFolder());
    QVERIFY(asked.filter.contains(u"*.kiv"_s) && asked.filter.contains(u"*.json"_s));
    QCOMPARE(field(u"patient"_s, u"lastName"_s), u"Lindqvist"_s);
    QCOMPARE(m_view->RecordPath(), path);
    QVERIFY2(m_frame->windowTitle().endsWith(u" - lindqvist.kiv[*] - Kestrova"_s), qPrintable(m_frame->windowTitle()));
    QVERIFY(Prompts::shownMessages().isEmpty());

    // An empty file starts an empty record and names the file.
    const QString empty = m_dir->filePath(u"empty.kiv"_s);
    // A zero-length file, opened below as an empty record.
    QVERIFY(WriteUtf8File(empty, QString()));
    Prompts::setNextFileName(empty);
    m_view->OpenRecord();
    QCOMPARE(field(u"patient"_s, u"lastName"_s), QString());
    QCOMPARE(m_view->RecordPath(), empty);
}

void TestRecords::openFailures_data()
{
    // Each row holds the bytes to write, whether the file is created at all, and the cause line
    // expected in the message.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("cause");
    const QString notARecord = u"The form did not accept it as an occupational-health record."_s;
    QTest::newRow("missing file") << QByteArray() << false << u"The file does not exist."_s;
    QTest::newRow("not a record") << QByteArray("{\"name\":\"someone else's JSON\"}") << true << notARecord;
    QTest::newRow("record of a newer version") << QByteArray("{\"format\":\"kestrova-record\",\"version\":99}")
                                               << true << notARecord;
    // 32 * 1024 * 1024 + 1 = 33,554,433 space bytes, one byte past the limit named in the message.
    QTest::newRow("over 32 MiB") << QByteArray(32 * 1024 * 1024 + 1, ' ') << true
                                 << u"The file is larger than 32 MiB."_s;
}

void TestRecords::openFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    QFETCH(QString, cause);
    // A record is saved first, so the test can check that a failed open keeps its path, its title
    // and the form's content.
    putRecord(recordWith(u"patient"_s, u"lastName"_s, u"Current"_s));
    const QString current = GetRecordsFolder() + u"/current.kiv"_s;
    Prompts::setNextFileName(current);
    m_view->SaveRecord(false);

    const QString path = m_dir->filePath(u"bad.kiv"_s);
    if (exists) {
        // The file is closed when QFile leaves this block, before OpenRecord reads it. For the
        // missing-file row nothing is created.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    Prompts::setNextFileName(path);
    m_view->OpenRecord();
    QCOMPARE(EngineTest::messageHeads(), QStringList{kOpenFailed});
    // The sentence, then why, then which file.
    QCOMPARE(messageTexts().constFirst(),
             kOpenFailed + u"\n\n"_s + cause + u'\n' + QDir::toNativeSeparators(path));
    QCOMPARE(m_view->RecordPath(), current);
    QVERIFY2(m_frame->windowTitle().endsWith(u" - current.kiv[*] - Kestrova"_s), qPrintable(m_frame->windowTitle()));
    QCOMPARE(field(u"patient"_s, u"lastName"_s), u"Current"_s);
}

void TestRecords::newClearsPathAndAppliesDefaults()
{
    // The defaults are saved from a form that holds only the clinic name.
    putRecord(recordWith(u"clinic"_s, u"name"_s, u"Harbor Occupational Health"_s));
    m_view->SaveClinicDefaults();
    putRecord(recordWith(u"patient"_s, u"lastName"_s, u"Someone"_s));
    // A path is set straight on the session so the test can prove that NewRecord clears it.
    m_view->Session().setPath(u"/somewhere/old.kiv"_s);

    m_view->NewRecord();
    QVERIFY(m_view->RecordPath().isEmpty());
    QVERIFY2(!m_frame->windowTitle().contains(u".kiv"_s) && m_frame->windowTitle().endsWith(u"[*] - Kestrova"_s), qPrintable(m_frame->windowTitle()));
    QCOMPARE(field(u"patient"_s, u"lastName"_s), QString());
    QCOMPARE(field(u"clinic"_s, u"name"_s), u"Harbor Occupational Health"_s);
}

void TestRecords::defaultsApplyOnLoadButNotAfterPageCommand()
{
    putRecord(recordWith(u"clinic"_s, u"name"_s, u"Saved Clinic"_s));
    m_view->SaveClinicDefaults();
    // The defaults file begins with the same three-byte mark as saved records.
    QCOMPARE(fileBytes(GetDefaultsFilePath()).left(3), QByteArray("\xEF\xBB\xBF"));

    // What the user typed stays when the page sends a command (its navigation is
    // cancelled and no document loads).
    putRecord(recordWith(u"clinic"_s, u"name"_s, u"Typed Clinic"_s));
    // Counts documentComplete signals to prove that no page load happens while the command runs.
    QSignalSpy documents(m_view->host(), &WebHost::documentComplete);
    // The panel is hidden first, so the wait below can tell when the command has finished: it
    // waits until the panel is shown again.
    QVERIFY(m_view->ExecuteScript(u"document.getElementById('validationPanel').hidden = true;"
                                  "location.href = 'kiv:validate';"_s));
    // The command has run once the results are shown; its navigation was cancelled then.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // Called on every poll. It copies the panel's hidden flag into nativeBuffer as "true"
            // or "false" and reads it back.
            QString hidden;
            return m_view->ExecuteScript(u"document.getElementById('nativeBuffer').value ="
                                         " String(document.getElementById('validationPanel').hidden);"_s)
                && m_view->ReadNativeBuffer(hidden) && hidden == u"false"_s;
        }(),
        60000);
    waitIdle();
    // No load at all: the navigation was cancelled, so no fresh form wiped out the clinic name the
    // user typed.
    QCOMPARE(documents.size(), 0);
    QCOMPARE(field(u"clinic"_s, u"name"_s), u"Typed Clinic"_s);

    // A page load lays the defaults over the fresh form.
    QVERIFY(EngineTest::loadFormsPage(*m_view));
    QCOMPARE(field(u"clinic"_s, u"name"_s), u"Saved Clinic"_s);
}

void TestRecords::defaultsSaveAndApplyMessages()
{
    // No defaults saved: applying says nothing at all.
    m_view->ApplyClinicDefaults(true);
    QVERIFY(Prompts::shownMessages().isEmpty());

    // A folder at the file's place: saving fails with the message and why; applying,
    // asked for, says it did not apply them, and why.
    QVERIFY(QDir().mkpath(GetDefaultsFilePath()));
    m_view->SaveClinicDefaults();
    QCOMPARE(EngineTest::messageHeads(), QStringList{kDefaultsFailed});
    QVERIFY(messageTexts().last().contains(QDir::toNativeSeparators(GetDefaultsFilePath())));
    // The same call that said nothing above now adds a second message, because the path exists but
    // cannot be read as a file.
    m_view->ApplyClinicDefaults(true);
    QCOMPARE(EngineTest::messageHeads(),
             (QStringList{kDefaultsFailed, u"Could not apply the clinic/provider/employer defaults."_s}));
    QVERIFY(messageTexts().last().contains(QDir::toNativeSeparators(GetDefaultsFilePath())));
}

// An invalid NPI kept in the defaults would follow every new record: Save Defaults
// names it and asks; cancelled, nothing is written.
void TestRecords::defaultsAskBeforeKeepingAnInvalidNpi()
{
    putRecord(recordWith(u"provider"_s, u"npi"_s, u"1234567890"_s));
    // No answer is queued, so the NPI question counts as cancelled: one message is shown and no
    // defaults file is written.
    m_view->SaveClinicDefaults();
    QCOMPARE(messageTexts().size(), 1);
    QVERIFY2(messageTexts().constFirst().contains(u"Examiner NPI \"1234567890\" is not a valid NPI"_s),
             qPrintable(messageTexts().constFirst()));
    QVERIFY(!QFile::exists(GetDefaultsFilePath()));

    // Answer 0 is queued for the question asked again, so the defaults are written with the
    // rejected number.
    Prompts::setNextAnswer(0);
    m_view->SaveClinicDefaults();
    QVERIFY(fileBytes(GetDefaultsFilePath()).contains("1234567890"));

    // A valid one is saved without a question.
    putRecord(recordWith(u"provider"_s, u"npi"_s, u"1234567893"_s));
    m_view->SaveClinicDefaults();
    // The count stays at the two questions: the accepted NPI raised no new message.
    QCOMPARE(messageTexts().size(), 2);
    QVERIFY(fileBytes(GetDefaultsFilePath()).contains("1234567893"));
}

void TestRecords::menuAndPageCommandGiveSameResult()
{
    const QString viaMenu = GetRecordsFolder() + u"/menu.kiv"_s;
    Prompts::setNextFileName(viaMenu);
    // The menu command id and a page navigation with different letter case ('KIV:Save-As') must
    // reach the same Save As.
    m_view->OnCommand(ID_FILE_SAVE_RECORD_AS);
    const QString viaPage = GetRecordsFolder() + u"/page.kiv"_s;
    Prompts::setNextFileName(viaPage);
    QVERIFY(m_view->ExecuteScript(u"location.href = 'KIV:Save-As';"_s));
    // The page command runs asynchronously, so the test waits for the second dialog request.
    QTRY_COMPARE_WITH_TIMEOUT(Prompts::fileRequests().size(), 2, 30000);
    waitIdle();

    const QList<Prompts::FileRequest> asked = Prompts::fileRequests();
    // Both dialogs proposed the same name, folder and filter, and both files hold the same bytes;
    // the session ends on the later file.
    QCOMPARE(asked.at(0).fileName, asked.at(1).fileName);
    QCOMPARE(asked.at(0).folder, asked.at(1).folder);
    QCOMPARE(asked.at(0).filter, asked.at(1).filter);
    QCOMPARE(fileBytes(viaMenu), fileBytes(viaPage));
    QCOMPARE(m_view->RecordPath(), viaPage);
}

int main(int argc, char** argv)
{
    return EngineTest::run<TestRecords>(argc, argv);
}

#include "tst_records.moc"
