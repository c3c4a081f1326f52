// Under a real X server: Ctrl+F opens Find Record, a name typed there finds the
// patient's record and Enter opens it; New Visit for This Patient then starts the next
// visit with the patient's identity, employer and licence and nothing clinical.
// Recent Records lists what was opened and drops a file that has gone away.

#include "app/CKestrovaApp.h"
#include "app/CMainFrame.h"
#include "desk/FindRecordDialog.h"
#include "desk/RecentRecords.h"
#include "desk/RecordsDesk.h"
#include "host/Prompts.h"
#include "storage/RecordIndex.h"
#include "storage/TextFiles.h"
#include "tests/AppTest.h"
#include "tests/EngineTest.h"
#include "view/CKestrovaView.h"
#include "view/CommandIds.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QJsonObject recordOf(const QString& last, const QString& first, const QString& examDate)
{
    return QJsonObject{
        {u"format"_s, u"kestrova-record"_s},
        {u"version"_s, 1},
        {u"forms"_s, QJsonArray{u"visit-face-sheet"_s, u"mcsa-5875"_s, u"mcsa-5876"_s}},
        {u"shared"_s,
         QJsonObject{{u"patient"_s, QJsonObject{{u"lastName"_s, last}, {u"firstName"_s, first},
                                                {u"dob"_s, u"1971-04-05"_s}, {u"phone"_s, u"555-0142"_s},
                                                {u"licenseNumber"_s, u"D7654321"_s}, {u"licenseState"_s, u"OK"_s},
                                                {u"employeeId"_s, u"E-0042"_s}, {u"street"_s, u"12 Elm Road"_s}}},
                     {u"employer"_s, QJsonObject{{u"name"_s, u"Harbor Logistics"_s}, {u"jobTitle"_s, u"Driver"_s},
                                                 {u"reqAHours"_s, u"4"_s}}},
                     {u"visit"_s, QJsonObject{{u"examDate"_s, examDate}, {u"reason"_s, u"dot"_s},
                                              {u"bpSys"_s, u"150"_s}, {u"bpDia"_s, u"95"_s}}},
                     {u"case"_s, QJsonObject{{u"diagnosis"_s, u"Hypertension"_s}}}}},
        {u"formData"_s, QJsonObject{{u"mcsa-5875"_s, QJsonObject{{u"determination"_s, u"periodic"_s},
                                                                  {u"driverSigned"_s, true},
                                                                  {u"hhBloodPressure"_s, u"yes"_s}}}}}};
}

bool xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(u"xdotool"_s, arguments);
    return tool.waitForFinished(20000) && tool.exitCode() == 0;
}

} // namespace

class TestRecordsDesk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void findRecordTypedAndOpened();
    void newVisitForThisPatient();
    void recentRecordGoneIsDropped();

private:
    QJsonObject formRecord();

    QTemporaryDir m_data;
    CKestrovaApp m_app;
    QString m_okafor;
};

void TestRecordsDesk::initTestCase()
{
    if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
        QSKIP("xdotool is not installed");
    EngineTest::useScratchData(m_data.path());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_data.filePath(u"config"_s)));
    const QString folder = GetRecordsFolder();
    m_okafor = QDir(folder).filePath(u"okafor-2025.kiv"_s);
    const QList<std::pair<QString, QJsonObject>> files{
        {m_okafor, recordOf(u"OKAFOR"_s, u"Grace"_s, u"2025-02-03"_s)},
        {QDir(folder).filePath(u"okada.kiv"_s), recordOf(u"OKADA"_s, u"Ken"_s, u"2024-01-01"_s)},
        {QDir(folder).filePath(u"smith.kiv"_s), recordOf(u"SMITH"_s, u"Ann"_s, u"2025-05-06"_s)}};
    for (const auto& [path, record] : files)
        QVERIFY(WriteUtf8File(path, QString::fromUtf8(QJsonDocument(record).toJson())));
    QVERIFY(AppTest::start(m_app));
    QVERIFY(m_app.MainFrame()->desk()->index()->waitForIdle());
}

void TestRecordsDesk::cleanupTestCase()
{
    m_app.ExitInstance(0);
}

QJsonObject TestRecordsDesk::formRecord()
{
    QString text;
    if (!m_app.View()->ExecuteScript(u"document.getElementById('nativeBuffer').value=collectRecord();"_s)
        || !m_app.View()->ReadNativeBuffer(text))
        return {};
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

void TestRecordsDesk::findRecordTypedAndOpened()
{
    m_app.View()->widget()->setFocus();
    QVERIFY(xdotool({u"key"_s, u"ctrl+f"_s}));
    FindRecordDialog* dialog = m_app.MainFrame()->desk()->findRecordDialog();
    WAIT_VERIFY(dialog->isVisible() && QApplication::activeWindow() == dialog, 20000);
    auto* name = dialog->findChild<QLineEdit*>(u"name"_s);
    WAIT_VERIFY(name->hasFocus(), 10000);

    QVERIFY(xdotool({u"type"_s, u"--delay"_s, u"60"_s, u"oka"_s}));
    auto* table = dialog->findChild<QTableView*>(u"results"_s);
    WAIT_COMPARE(table->model()->rowCount(), 2, 20000);
    // Newest visit first.
    QCOMPARE(table->model()->index(0, 0).data().toString(), u"OKAFOR, Grace"_s);
    QCOMPARE(table->model()->index(0, 1).data().toString(), u"04/05/1971"_s);
    QVERIFY(xdotool({u"type"_s, u"--delay"_s, u"60"_s, u"fo"_s}));
    WAIT_COMPARE(table->model()->rowCount(), 1, 20000);
    // For a person to look at.
    dialog->grab().save(QStringLiteral(KESTROVA_BUILD_DIR "/find-record.png"));

    QSignalSpy used(m_app.View(), &CKestrovaView::recordFileUsed);
    QVERIFY(xdotool({u"key"_s, u"Return"_s}));
    WAIT_COMPARE(used.size(), 1, 30000);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(m_app.View()->RecordPath(), m_okafor);
    WAIT_VERIFY(m_app.View()->IsIdle(), 30000);
    const QJsonObject shown = formRecord();
    QCOMPARE(shown[u"shared"_s][u"patient"_s][u"lastName"_s].toString(), u"OKAFOR"_s);
    QCOMPARE(RecentRecords::list().value(0), QFileInfo(m_okafor).absoluteFilePath());
}

void TestRecordsDesk::newVisitForThisPatient()
{
    // From Find Record's button, for the record found, while another form is open.
    QVERIFY(m_app.View()->ExecuteScript(u"newRecord();"_s));
    FindRecordDialog* dialog = m_app.MainFrame()->desk()->findRecordDialog();
    m_app.MainFrame()->desk()->showFindRecord();
    auto* name = dialog->findChild<QLineEdit*>(u"name"_s);
    name->setText(u"okafor"_s);
    auto* table = dialog->findChild<QTableView*>(u"results"_s);
    WAIT_COMPARE(table->model()->rowCount(), 1, 20000);
    dialog->findChild<QPushButton*>(u"newVisit"_s)->click();
    WAIT_VERIFY(!dialog->isVisible(), 10000);
    WAIT_VERIFY(m_app.View()->IsIdle(), 30000);
    WAIT_COMPARE(formRecord()[u"shared"_s][u"patient"_s][u"lastName"_s].toString(), u"OKAFOR"_s, 30000);

    const QJsonObject next = formRecord();
    const QJsonObject patient = next[u"shared"_s][u"patient"_s].toObject();
    const QJsonObject employer = next[u"shared"_s][u"employer"_s].toObject();
    const QJsonObject visit = next[u"shared"_s][u"visit"_s].toObject();
    QCOMPARE(patient[u"firstName"_s].toString(), u"Grace"_s);
    QCOMPARE(patient[u"dob"_s].toString(), u"1971-04-05"_s);
    QCOMPARE(patient[u"licenseNumber"_s].toString(), u"D7654321"_s);
    QCOMPARE(patient[u"licenseState"_s].toString(), u"OK"_s);
    QCOMPARE(patient[u"employeeId"_s].toString(), u"E-0042"_s);
    QCOMPARE(patient[u"phone"_s].toString(), u"555-0142"_s);
    QCOMPARE(employer[u"name"_s].toString(), u"Harbor Logistics"_s);
    QCOMPARE(employer[u"reqAHours"_s].toString(), u"4"_s);
    // Today's visit, its reason left to choose, and nothing clinical.
    QCOMPARE(visit.keys(), QStringList{u"examDate"_s});
    QCOMPARE(visit[u"examDate"_s].toString(), QDate::currentDate().toString(Qt::ISODate));
    QVERIFY(next[u"shared"_s][u"case"_s].toObject().isEmpty());
    QVERIFY(next[u"formData"_s].toObject().isEmpty());
    QVERIFY(!next[u"forms"_s].toArray().contains(u"mcsa-5875"_s));
    // A new record: Save asks for a file rather than writing over the old visit.
    QVERIFY(m_app.View()->RecordPath().isEmpty());

    // Unsaved work like any other: the star, a recovery copy, the save question on Exit,
    // and Recovered Work when the form is replaced without saving.
    CKestrovaView* view = m_app.View();
    CMainFrame* frame = m_app.MainFrame();
    QVERIFY(view->HasUnsavedWork());
    QVERIFY(frame->isWindowModified());
    QVERIFY2(frame->windowTitle().contains(u"OKAFOR, Grace"_s), qPrintable(frame->windowTitle()));
    view->Recovery().waitForWrites();
    QVERIFY(view->Recovery().exists(RecoveryStore::Slot::Current));
    Prompts::clearTestRecords();
    Prompts::setNextAnswer(2); // Cancel
    frame->action(ID_APP_EXIT)->trigger();
    QCOMPARE(EngineTest::messageTexts().size(), 1);
    QVERIFY2(EngineTest::messageTexts().constFirst().contains(u"OKAFOR, Grace"_s),
             qPrintable(EngineTest::messageTexts().constFirst()));
    QVERIFY(frame->isVisible());
    const qsizetype kept = view->History().list().size();
    Prompts::setNextAnswer(1); // Don't Save
    view->Post([view] { view->NewRecord(); });
    WAIT_VERIFY(view->IsIdle(), 30000);
    QCOMPARE(EngineTest::messageTexts().size(), 2);
    const QList<RecoveryHistoryEntry> history = view->History().list();
    QCOMPARE(history.size(), kept + 1);
    QVERIFY(std::any_of(history.cbegin(), history.cend(), [](const RecoveryHistoryEntry& entry) {
        return entry.summary.lastName == u"OKAFOR"_s && entry.recordPath.isEmpty();
    }));
    QVERIFY(!view->HasUnsavedWork());
}

void TestRecordsDesk::recentRecordGoneIsDropped()
{
    // A name that looks like markup is said as it is.
    const QString gone = QDir(GetRecordsFolder()).filePath(u"<h1>gone<h1><img src=x>.kiv"_s);
    RecentRecords::add(gone);
    auto* recent = m_app.MainFrame()->findChild<QMenu*>(u"RecentRecords"_s);
    QVERIFY(recent);
    emit recent->aboutToShow();
    QAction* entry = nullptr;
    for (QAction* a : recent->actions()) {
        if (a->data().toString() == QFileInfo(gone).absoluteFilePath())
            entry = a;
    }
    QVERIFY(entry);
    Prompts::clearTestRecords();
    entry->trigger();
    QCOMPARE(Prompts::shownMessages().size(), 1);
    QVERIFY(Prompts::shownMessages().constFirst().text.contains(u"no longer there"_s));
    QVERIFY(Prompts::shownMessages().constFirst().text.contains(QDir::toNativeSeparators(gone)));
    QCOMPARE(Prompts::shownMessages().constFirst().format, Qt::PlainText);
    QVERIFY(!RecentRecords::list().contains(QFileInfo(gone).absoluteFilePath()));
    QVERIFY(RecentRecords::list().contains(QFileInfo(m_okafor).absoluteFilePath()));
}

int main(int argc, char** argv)
{
    return EngineTest::runUnderX<TestRecordsDesk>(argc, argv);
}

#include "tst_x11_records.moc"
