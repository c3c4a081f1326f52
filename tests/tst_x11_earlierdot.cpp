// Under a real X server: a driver's earlier DOT visits in the records folder. A new DOT
// visit for him lists them on the MCSA-5875, newest first; with his last certificate the
// one-time 3 months of stage 2 hypertension, a recheck still at stage 2 is not ready;
// a birth year typed with two digits says what it was read as; a click on a listed
// certificate opens that record.

#include "app/CKestrovaApp.h"
#include "app/CMainFrame.h"
#include "desk/RecordsDesk.h"
#include "host/Prompts.h"
#include "storage/RecordIndex.h"
#include "storage/TextFiles.h"
#include "tests/AppTest.h"
#include "tests/EngineTest.h"
#include "view/CKestrovaView.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QString iso(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

// A DOT visit of the same driver: its exam date, blood pressure and certificate.
QJsonObject dotVisit(const QDate& exam, const QString& sys, const QString& dia, const QJsonObject& determination)
{
    QJsonObject dot = determination;
    dot.insert(u"driverSigned"_s, true);
    return QJsonObject{
        {u"format"_s, u"kestrova-record"_s},
        {u"version"_s, 1},
        {u"forms"_s, QJsonArray{u"visit-face-sheet"_s, u"mcsa-5875"_s, u"mcsa-5876"_s}},
        {u"shared"_s,
         QJsonObject{{u"patient"_s, QJsonObject{{u"lastName"_s, u"DOE"_s}, {u"firstName"_s, u"Sam"_s},
                                                {u"dob"_s, u"1975-06-07"_s}, {u"licenseNumber"_s, u"D1234567"_s},
                                                {u"licenseState"_s, u"TX"_s}}},
                     {u"visit"_s, QJsonObject{{u"examDate"_s, iso(exam)}, {u"reason"_s, u"dot"_s},
                                              {u"bpSys"_s, sys}, {u"bpDia"_s, dia}}}}},
        {u"formData"_s, QJsonObject{{u"mcsa-5875"_s, dot}}}};
}

bool xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(u"xdotool"_s, arguments);
    return tool.waitForFinished(20000) && tool.exitCode() == 0;
}

} // namespace

class TestEarlierDot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void newVisitListsEarlierCertificatesAndStage2RecheckIsNotReady();

private:
    QString page(const QString& expression);
    bool setText(const QString& path, const QString& value);
    bool pick(const QString& path, const QString& value);

    QTemporaryDir m_data;
    CKestrovaApp m_app;
    QString m_oneTime;
    QString m_twoYear;
};

void TestEarlierDot::initTestCase()
{
    if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
        QSKIP("xdotool is not installed");
    EngineTest::useScratchData(m_data.path());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_data.filePath(u"config"_s)));
    const QString folder = GetRecordsFolder();
    const QDate today = QDate::currentDate();
    m_oneTime = QDir(folder).filePath(u"Doe-Sam-recheck-due.kiv"_s);
    m_twoYear = QDir(folder).filePath(u"Doe-Sam-older.kiv"_s);
    QVERIFY(WriteUtf8File(m_oneTime, QString::fromUtf8(QJsonDocument(dotVisit(today.addMonths(-3), u"164"_s, u"102"_s,
        {{u"determination"_s, u"periodic"_s}, {u"period"_s, u"3m"_s}, {u"expiryDate"_s, iso(today)}})).toJson())));
    QVERIFY(WriteUtf8File(m_twoYear, QString::fromUtf8(QJsonDocument(dotVisit(today.addMonths(-27), u"128"_s, u"80"_s,
        {{u"determination"_s, u"meets2y"_s}, {u"expiryDate"_s, iso(today.addMonths(-3))}})).toJson())));
    QVERIFY(AppTest::start(m_app));
    QVERIFY(m_app.MainFrame()->desk()->index()->waitForIdle());
}

void TestEarlierDot::cleanupTestCase()
{
    m_app.ExitInstance(0);
}

QString TestEarlierDot::page(const QString& expression)
{
    QString text;
    if (!m_app.View()->ExecuteScript(u"document.getElementById('nativeBuffer').value=String("_s + expression + u");"_s)
        || !m_app.View()->ReadNativeBuffer(text))
        return u"(script failed)"_s;
    return text;
}

// Types into the field as the user would leave it: input, then change.
bool TestEarlierDot::setText(const QString& path, const QString& value)
{
    return page(u"(function(){var e=document.querySelector('[name=\"%1\"]');if(!e)return false;e.value='%2';"
                "e.dispatchEvent(new Event('input',{bubbles:true}));e.dispatchEvent(new Event('change',{bubbles:true}));"
                "return true;})()"_s.arg(path, value)) == u"true"_s;
}

bool TestEarlierDot::pick(const QString& path, const QString& value)
{
    QString id = path;
    id.replace(u'.', u'-');
    return page(u"(function(){var e=document.querySelector('input[type=radio][id$=\"-%1-%2\"]');if(!e)return false;"
                "e.click();return true;})()"_s.arg(id, value)) == u"true"_s;
}

void TestEarlierDot::newVisitListsEarlierCertificatesAndStage2RecheckIsNotReady()
{
    CKestrovaView* view = m_app.View();
    view->Post([view, path = m_oneTime] { view->NewVisitForPatient(path); });
    WAIT_VERIFY(view->IsIdle(), 30000);
    WAIT_COMPARE(page(u"document.querySelector('[name=\"patient.lastName\"]').value"_s), u"DOE"_s, 30000);
    QVERIFY(setText(u"visit.reason"_s, u"dot"_s));
    QCOMPARE(page(u"(function(){var b=[].slice.call(document.querySelectorAll('#formList .form-link'))"
                  ".filter(function(x){return /MCSA-5875/.test(x.textContent);})[0];b.click();return !!b;})()"_s),
             u"true"_s);

    // The lookup runs once the identity has settled; the list fills in the background.
    WAIT_COMPARE(page(u"document.querySelectorAll('.record-list-item').length"_s), u"2"_s, 60000);
    const QString first = page(u"document.querySelectorAll('.record-list-item')[0].textContent"_s);
    const QString second = page(u"document.querySelectorAll('.record-list-item')[1].textContent"_s);
    QVERIFY2(first.contains(u"one-time, stage 2 hypertension"_s) && first.contains(u"3 months"_s), qPrintable(first));
    QVERIFY2(first.contains(QDir::toNativeSeparators(m_oneTime)) || first.contains(m_oneTime), qPrintable(first));
    QVERIFY2(second.contains(u"2 years"_s) && second.contains(m_twoYear), qPrintable(second));

    // The recheck: still at stage 2, certified again for 3 months.
    QVERIFY(setText(u"visit.bpSys"_s, u"162"_s));
    QVERIFY(setText(u"visit.bpDia"_s, u"101"_s));
    QVERIFY(setText(u"visit.bpSys2"_s, u"161"_s));
    QVERIFY(setText(u"visit.bpDia2"_s, u"100"_s));
    QVERIFY(pick(u"mcsa-5875.determination"_s, u"periodic"_s));
    QVERIFY(setText(u"mcsa-5875.period"_s, u"3m"_s));
    WAIT_COMPARE(page(u"document.getElementById('stripCert').textContent"_s), u"Not ready"_s, 30000);
    const QString finding = page(
        u"(function(){var r=Kestrova.record.parseRecord(collectRecord()).record;return Kestrova.forms.validate(r,{})"
        ".filter(function(f){return f.rule==='D4'&&f.severity==='error'&&/one-time 3-month certificate/.test(f.message);})"
        ".map(function(f){return f.message;}).join('|');})()"_s);
    QVERIFY2(finding.contains(u"still above 140/90"_s) && finding.contains(u"not qualified"_s), qPrintable(finding));
    // What the examiner saw stays with the record.
    QVERIFY(page(u"collectRecord()"_s).contains(u"earlierFound"_s));

    QVERIFY(AppTest::waitForFrame(*view));
    QVERIFY(page(u"(function(){document.getElementById('sec-mcsa-5875-earlier').scrollIntoView();return true;})()"_s) == u"true"_s);
    QVERIFY(AppTest::waitForFrame(*view));
    view->widget()->grab().save(QStringLiteral(KESTROVA_BUILD_DIR "/earlier-dot-certificates.png"));

    // A birth date typed with a two-digit year that would make the driver 0 today reads
    // as the century before, and the form says so.
    const QDate today = QDate::currentDate();
    const QString typed = today.toString(u"MM/dd/yy"_s);
    QVERIFY(page(u"(function(){var e=document.querySelector('[name=\"patient.dob\"]');e.focus();e.select();return true;})()"_s)
            == u"true"_s);
    QVERIFY(xdotool({u"type"_s, u"--delay"_s, u"60"_s, typed}));
    QVERIFY(xdotool({u"key"_s, u"Tab"_s}));
    const QString year = QString::number(today.year() - 100);
    WAIT_COMPARE(page(u"document.querySelector('[name=\"patient.dob\"]').value"_s),
                              today.toString(u"MM/dd/"_s) + year, 30000);
    WAIT_COMPARE(page(u"(function(){var e=document.querySelector('.field-remark');return e?e.textContent:'';})()"_s),
                              u"Two-digit year read as "_s + year + u"."_s, 30000);

    // A click opens that record as File > Open does (the new visit is not kept).
    Prompts::setNextAnswer(1);
    QVERIFY(page(u"(function(){document.querySelector('.record-list-open').click();return true;})()"_s) == u"true"_s);
    WAIT_COMPARE(view->RecordPath(), m_oneTime, 30000);
    // The record opened lists the visit before it, and finding it changes nothing to save.
    WAIT_COMPARE(page(u"document.querySelectorAll('.record-list-item').length"_s), u"1"_s, 60000);
    QVERIFY(page(u"document.querySelector('.record-list-item').textContent"_s).contains(m_twoYear));
    WAIT_VERIFY(view->IsIdle(), 30000);
    // Whatever the page has not reported yet is taken now, so nothing is left to arrive later.
    QVERIFY(view->TakeSnapshot());
    QVERIFY(!view->HasUnsavedWork());
    QCOMPARE(page(u"document.getElementById('stripState').textContent"_s), u"Opened from file"_s);
}

int main(int argc, char** argv)
{
    return EngineTest::runUnderX<TestEarlierDot>(argc, argv);
}
#include "tst_x11_earlierdot.moc"
