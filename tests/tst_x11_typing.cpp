// Under a real X server, with keys and clicks from xdotool as a user makes them: dates
// typed into the page's date boxes, and F6 to the form list. Also leaves screenshots of
// the first minute with a new record in the build folder for a person to look at.

#include "app/CKestrovaApp.h"
#include "app/CMainFrame.h"
#include "host/Prompts.h"
#include "storage/TextFiles.h"
#include "tests/AppTest.h"
#include "tests/EngineTest.h"
#include "view/CKestrovaView.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestTyping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void typedDates_data();
    void typedDates();
    void timeBoxesMatchTheOthers();
    void f6ReachesTheFormList();
    void firstMinute();
    void titleFollowsTheTypedName();
    void readOnlyShowsOnTheForm();

private:
    QString pageText(const QString& expression);
    void xdotool(const QStringList& arguments);
    void clickField(const QString& selector);
    void shoot(const QString& name);

    QTemporaryDir m_data;
    CKestrovaApp m_app;
};

void TestTyping::initTestCase()
{
    if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
        QSKIP("xdotool is not installed");
    EngineTest::useScratchData(m_data.path());
    QVERIFY(AppTest::start(m_app));
}

void TestTyping::cleanupTestCase()
{
    m_app.ExitInstance(0);
}

// The value of a page expression, as text, through the buffer.
QString TestTyping::pageText(const QString& expression)
{
    if (!m_app.View()->ExecuteScript(u"document.getElementById('nativeBuffer').value = String("_s + expression + u");"_s))
        return u"<script failed>"_s;
    QString text;
    m_app.View()->ReadNativeBuffer(text);
    return text;
}

void TestTyping::xdotool(const QStringList& arguments)
{
    QCOMPARE(QProcess::execute(u"xdotool"_s, arguments), 0);
}

// Clicks the middle of the element, where a click in the engine's own date box
// landed on the day or the year part.
void TestTyping::clickField(const QString& selector)
{
    const QString rect = pageText(u"(function () { var e = document.querySelector('"_s + selector
                                  + u"'); e.scrollIntoView({ block: 'center' }); var r = e.getBoundingClientRect();"
                                    " return Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / 2); })()"_s);
    const QStringList xy = rect.split(u',');
    QCOMPARE(xy.size(), 2);
    const QPoint global = m_app.View()->widget()->mapToGlobal(QPoint(xy[0].toInt(), xy[1].toInt()));
    // Keys from xdotool go to the window with the X server's focus.
    WAIT_VERIFY(m_app.MainFrame()->isActiveWindow(), 10000);
    xdotool({u"mousemove"_s, u"--sync"_s, QString::number(global.x()), QString::number(global.y()), u"click"_s, u"1"_s});
    WAIT_COMPARE(pageText(u"document.activeElement === document.querySelector('"_s + selector + u"')"_s),
                              u"true"_s, 30000);
}

void TestTyping::shoot(const QString& name)
{
    QVERIFY(AppTest::waitForFrame(*m_app.View()));
    const QPixmap shot = m_app.MainFrame()->screen()->grabWindow(0);
    QVERIFY(shot.save(QStringLiteral(KESTROVA_BUILD_DIR "/") + name + u".png"_s));
}

void TestTyping::typedDates_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("refused");
    const QString exam = u"visit.examDate"_s, dob = u"patient.dob"_s, expiry = u"provider.licenseExpiry"_s;
    QTest::newRow("m/d/yyyy") << exam << u"3/4/2026"_s << u"2026-03-04"_s << u"03/04/2026"_s << false;
    QTest::newRow("mm/dd/yyyy") << exam << u"06/30/2027"_s << u"2027-06-30"_s << u"06/30/2027"_s << false;
    QTest::newRow("digits only") << exam << u"06302027"_s << u"2027-06-30"_s << u"06/30/2027"_s << false;
    QTest::newRow("ISO") << exam << u"2026-03-04"_s << u"2026-03-04"_s << u"03/04/2026"_s << false;
    QTest::newRow("exam, two-digit year") << exam << u"3/4/26"_s << u"2026-03-04"_s << u"03/04/2026"_s << false;
    QTest::newRow("birth, two-digit year") << dob << u"7/1/80"_s << u"1980-07-01"_s << u"07/01/1980"_s << false;
    QTest::newRow("other date, two-digit year") << expiry << u"12/12/26"_s << u"2026-12-12"_s << u"12/12/2026"_s << false;
    QTest::newRow("year 0026") << expiry << u"03/04/0026"_s << u"03/04/0026"_s << u"03/04/0026"_s << true;
    QTest::newRow("no such day") << dob << u"02/30/1990"_s << u"02/30/1990"_s << u"02/30/1990"_s << true;
}

void TestTyping::typedDates()
{
    QFETCH(QString, path);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(bool, refused);
    QVERIFY(m_app.View()->ExecuteScript(u"newRecord();"_s));
    const QString selector = u"#formArea [name=\""_s + path + u"\"]"_s;
    // A box that holds a date already: select it all, as a user retyping it would.
    clickField(selector);
    if (QTest::currentTestFailed())
        return;
    xdotool({u"key"_s, u"ctrl+a"_s});
    xdotool({u"type"_s, u"--delay"_s, u"40"_s, typed});
    xdotool({u"key"_s, u"Tab"_s});
    // The Tab comes last: once the focus has left the box, the page has handled the typing.
    WAIT_COMPARE(pageText(u"document.activeElement === document.querySelector('"_s + selector + u"')"_s),
                              u"false"_s, 30000);

    const QJsonObject record = QJsonDocument::fromJson(pageText(u"collectRecord()"_s).toUtf8()).object();
    const QStringList parts = path.split(u'.');
    QCOMPARE(record[u"shared"_s][parts[0]][parts[1]].toString(), stored);
    QCOMPARE(pageText(u"document.querySelector('"_s + selector + u"').value"_s), shown);
    // The box's note is an error, or a remark saying how a two-digit year was read.
    const QString note = u"(document.getElementById(document.querySelector('"_s + selector + u"').id + '-error') || null)"_s;
    const QString error = pageText(u"(n => n && !n.classList.contains('field-remark') ? n.textContent : '')("_s + note + u")"_s);
    QCOMPARE(!error.isEmpty(), refused);
    if (refused)
        QVERIFY2(error.contains(u"mm/dd/yyyy"_s), qPrintable(error));
    const QString remark = pageText(u"(n => n && n.classList.contains('field-remark') ? n.textContent : '')("_s + note + u")"_s);
    const bool twoDigitYear = typed.section(u'/', 2).size() == 2;
    QCOMPARE(remark, twoDigitYear ? u"Two-digit year read as "_s + stored.left(4) + u"."_s : QString());
}

void TestTyping::timeBoxesMatchTheOthers()
{
    QVERIFY(m_app.View()->ExecuteScript(u"document.getElementById('include-drug-alcohol').parentNode.querySelector('.form-link').click();"_s));
    const QString heights = pageText(
        u"(function () { var t = document.querySelector('#formArea input[type=time]'), x = document.querySelector('#formArea input[type=text]');"
        " return t.getBoundingClientRect().height + '/' + x.getBoundingClientRect().height; })()"_s);
    const QStringList pair = heights.split(u'/');
    QCOMPARE(pair.size(), 2);
    QVERIFY2(qAbs(pair[0].toDouble() - pair[1].toDouble()) < 1.5, qPrintable(heights));
}

void TestTyping::f6ReachesTheFormList()
{
    QVERIFY(m_app.View()->ExecuteScript(u"newRecord(); fillTestData();"
                                        "document.getElementById('include-mcsa-5875').parentNode.querySelector('.form-link').click();"_s));
    // Deep inside a long form.
    clickField(u"#formArea [name=\"visit.bpSys\"]"_s);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(pageText(u"document.activeElement.name"_s), u"visit.bpSys"_s);
    xdotool({u"key"_s, u"F6"_s});
    WAIT_COMPARE(
        pageText(u"document.activeElement.className + ' ' + document.activeElement.getAttribute('aria-current')"_s),
        u"form-link page"_s, 30000);
    QVERIFY(pageText(u"document.querySelector('.keys-hint').textContent"_s).contains(u"F6"_s));
    // And back to the form's title.
    xdotool({u"key"_s, u"F6"_s});
    WAIT_COMPARE(pageText(u"document.activeElement.id"_s), u"formTitle"_s, 30000);
}

void TestTyping::firstMinute()
{
    QVERIFY(m_app.View()->ExecuteScript(u"newRecord();"_s));
    QCOMPARE(pageText(u"document.getElementById('stripExam').textContent"_s),
             QDate::currentDate().toString(u"MM/dd/yyyy"_s));
    shoot(u"first-minute-1-new-record"_s);

    // The reason for the visit, picked with the keyboard as a user would.
    clickField(u"#formArea [name=\"visit.reason\"]"_s);
    xdotool({u"key"_s, u"Escape"_s});
    QVERIFY(m_app.View()->ExecuteScript(u"(function () { var s = document.querySelector('#formArea [name=\"visit.reason\"]');"
                                        " s.value = 'injury'; s.dispatchEvent(new Event('change', { bubbles: true })); })();"_s));
    QCOMPARE(pageText(u"JSON.parse(collectRecord()).forms.join()"_s), u"visit-face-sheet,work-status,osha-301"_s);
    QVERIFY(pageText(u"document.getElementById('stripCert').parentNode.hidden"_s) == u"true"_s);
    shoot(u"first-minute-2-reason-picked"_s);

    // Scrolled far down, Validate's results and the page's message are in sight.
    QVERIFY(m_app.View()->ExecuteScript(u"document.getElementById('main').scrollTop = 100000; validateRecord(true);"_s));
    const QString inView =
        u"(function () { var m = document.getElementById('main').getBoundingClientRect(),"
        " p = document.getElementById('validationPanel').getBoundingClientRect();"
        " return (document.getElementById('main').scrollTop > 0) + ' ' + (p.top >= m.top - 1 && p.top < m.top + 40) + ' ' + document.activeElement.id; })()"_s;
    WAIT_COMPARE(pageText(inView), u"true true validationTitle"_s, 30000);
    shoot(u"first-minute-3-validation-in-view"_s);

    // The page's own message bar, too: a refused record while scrolled far down.
    QVERIFY(m_app.View()->ExecuteScript(u"document.getElementById('validationClose').click();"
                                        "document.getElementById('main').scrollTop = 100000;"_s));
    QVERIFY(m_app.View()->WriteNativeBuffer(u"not a record"_s));
    m_app.View()->ExecuteScript(u"loadRecord(document.getElementById('nativeBuffer').value);"_s);
    QCOMPARE(pageText(u"(function () { var m = document.getElementById('main').getBoundingClientRect(),"
                      " b = document.getElementById('messageBar').getBoundingClientRect();"
                      " return (document.getElementById('main').scrollTop > 0) + ' ' + (b.height > 0 && b.top >= m.top - 1 && b.bottom <= m.bottom); })()"_s),
             u"true true"_s);
    shoot(u"first-minute-4-message-in-view"_s);

    // What the clinic defaults hold, in the side panel.
    QVERIFY(m_app.View()->WriteNativeBuffer(
        u"{\"format\":\"kestrova-defaults\",\"version\":1,\"clinic\":{\"name\":\"Harbor Occupational Clinic\"},"
        "\"provider\":{\"name\":\"DOE, Jane\"},\"employer\":{}}"_s));
    QVERIFY(m_app.View()->ExecuteScript(u"applyPartial(document.getElementById('nativeBuffer').value);"
                                        "document.getElementById('defaultsPanel').scrollIntoView();"_s));
    QCOMPARE(pageText(u"Array.prototype.map.call(document.querySelectorAll('.defaults-value'), function (e) { return e.textContent; }).join('|')"_s),
             u"Harbor Occupational Clinic|DOE, Jane|Not kept"_s);
    shoot(u"first-minute-5-defaults-panel"_s);
}

// The title names the patient as the name is typed or changed, long before the next
// question; it once kept the old name for half a minute.
void TestTyping::titleFollowsTheTypedName()
{
    QVERIFY(m_app.View()->ExecuteScript(u"newRecord();"_s));
    CMainFrame* frame = m_app.MainFrame();
    const struct {
        const char* path;
        QString typed;
        QString named;
    } steps[] = {{"patient.lastName", u"Okafor"_s, u"Okafor"_s},
                 {"patient.lastName", u"Adeyemi"_s, u"Adeyemi"_s},
                 {"patient.firstName", u"Grace"_s, u"Adeyemi, Grace"_s}};
    for (const auto& step : steps) {
        clickField(u"#formArea [name=\""_s + QString::fromLatin1(step.path) + u"\"]"_s);
        if (QTest::currentTestFailed())
            return;
        xdotool({u"key"_s, u"ctrl+a"_s});
        xdotool({u"type"_s, u"--delay"_s, u"40"_s, step.typed});
        QElapsedTimer typed;
        typed.start();
        // Still in the box: no Tab, no command, no question.
        WAIT_VERIFY(frame->windowTitle().contains(step.named), 10000);
        qInfo("title named %s %lld ms after the last key", qPrintable(step.named), typed.elapsed());
        QCOMPARE(pageText(u"document.activeElement.name"_s), QString::fromLatin1(step.path));
        QVERIFY(frame->isWindowModified());
    }
    QVERIFY2(!frame->windowTitle().contains(u"Okafor"_s), qPrintable(frame->windowTitle()));
}

// A record open read-only (another desk has it) says so on the form, not only in the
// title; the picture is for a person to look at.
void TestTyping::readOnlyShowsOnTheForm()
{
    const QString path = m_data.filePath(u"okafor-readonly.kiv"_s);
    const QJsonObject record{{u"format"_s, u"kestrova-record"_s}, {u"version"_s, 1},
                             {u"shared"_s, QJsonObject{{u"patient"_s, QJsonObject{{u"lastName"_s, u"OKAFOR"_s},
                                                                                  {u"firstName"_s, u"Grace"_s}}},
                                                       {u"visit"_s, QJsonObject{{u"examDate"_s, u"2026-03-04"_s}}}}}};
    QVERIFY(WriteUtf8File(path, QString::fromUtf8(QJsonDocument(record).toJson())));
    CKestrovaView* view = m_app.View();
    Prompts::setNextAnswer(1); // Don't Save, should the typing before be asked about
    view->Post([view, path] {
        view->OpenRecordFile(path);
        // As "Open Read-Only" leaves it when another desk has the record.
        view->KeepRecordLock(RecordLock(), true);
        view->UpdateFrameTitle();
    });
    WAIT_VERIFY(view->IsIdle() && view->RecordPath() == path, 30000);
    WAIT_COMPARE(pageText(u"document.getElementById('readOnlyBand').hidden"_s), u"false"_s, 30000);
    QVERIFY(m_app.MainFrame()->windowTitle().contains(u"(read-only)"_s));
    WAIT_VERIFY(!m_app.MainFrame()->isWindowModified(), 30000);
    QCOMPARE(pageText(u"document.getElementById('stripState').textContent"_s), u"Read-only"_s);
    // Drawn on the screen, not only in the page: the band's own colour where it begins.
    const QStringList xy = pageText(u"(function () { var r = document.getElementById('readOnlyBand').getBoundingClientRect();"
                                    " return Math.round(r.left + 4) + ',' + Math.round(r.top + r.height / 2); })()"_s)
                               .split(u',');
    QCOMPARE(xy.size(), 2);
    const QPoint at = view->widget()->mapToGlobal(QPoint(xy[0].toInt(), xy[1].toInt()));
    QScreen* screen = m_app.MainFrame()->screen();
    WAIT_COMPARE(screen->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0), QColor(0xff, 0xf4, 0xd6), 30000);
    shoot(u"read-only-form"_s);
    view->Post([view] { view->NewRecord(); });
    WAIT_COMPARE(pageText(u"document.getElementById('readOnlyBand').hidden"_s), u"true"_s, 30000);
    Prompts::clearTestRecords();
}

int main(int argc, char** argv)
{
    return EngineTest::runUnderX<TestTyping>(argc, argv);
}

#include "tst_x11_typing.moc"
