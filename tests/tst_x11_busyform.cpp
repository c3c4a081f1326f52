// Keys and clicks made with xdotool, under a real X server, while the program waits on a
// form that is busy or whose renderer is stopped: they reach the form once it answers,
// none of them answers the question about the silent form, and the wait says that what
// is typed is kept. Leaves screenshots of the busy note and the question in the build folder.

#include "app/CKestrovaApp.h"
#include "app/CMainFrame.h"
#include "host/HostTexts.h"
#include "host/Prompts.h"
#include "storage/TextFiles.h"
#include "tests/AppTest.h"
#include "tests/EngineTest.h"
#include "view/CKestrovaView.h"

#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

const QString kLastName = u"#formArea [name=\"patient.lastName\"]"_s;
const QString kStreet = u"#formArea [name=\"patient.street\"]"_s; // clear of the question on screen

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(u"xdotool"_s, arguments) == 0;
}

} // namespace

class TestBusyForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void typingWhileWaitingReachesTheForm_data();
    void typingWhileWaitingReachesTheForm();
    void stoppedFormIsNoticed_data();
    void stoppedFormIsNoticed();

private:
    QString pageText(const QString& expression);
    QPoint centreOf(const QString& selector);
    void click(const QPoint& at);
    QString busyNote();
    static QMessageBox* question();
    void shoot(const QString& name);

    QTemporaryDir m_data;
    CKestrovaApp m_app;
    pid_t m_stopped = 0;
};

void TestBusyForm::initTestCase()
{
    if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
        QSKIP("xdotool is not installed");
    EngineTest::useScratchData(m_data.path());
    QVERIFY(AppTest::start(m_app));
}

void TestBusyForm::cleanupTestCase()
{
    m_app.ExitInstance(0);
}

// An open record with empty names, and the caret in the last name.
void TestBusyForm::init()
{
    Prompts::setTestMode(true);
    Prompts::clearTestRecords();
    const QString path = GetRecordsFolder() + u"/nameless.kiv"_s;
    QVERIFY(WriteUtf8File(path, u"{\"format\":\"kestrova-record\",\"version\":1,\"shared\":{\"patient\":{}}}"_s));
    Prompts::setNextFileName(path);
    Prompts::setNextAnswer(1); // Don't Save, should the last row's work be unsaved
    m_app.View()->OpenRecord();
    WAIT_COMPARE(m_app.View()->RecordPath(), path, 30000);
    // A note the open brings (the replaced form's work is kept, say) takes a row above the
    // form: fields are measured once it is there.
    WAIT_VERIFY(m_app.View()->IsIdle(), 30000);
    Prompts::clearTestRecords();
    // Both fields typed into are on screen and clear of the question, whatever the form shows above them.
    QVERIFY(m_app.View()->ExecuteScript(u"document.querySelector('"_s + kLastName + u"').scrollIntoView({ block: 'start' });"_s));
    click(centreOf(kLastName));
    WAIT_COMPARE(pageText(u"document.activeElement === document.querySelector('"_s + kLastName + u"')"_s),
                              u"true"_s, 30000);
    // The question, if one comes, is the real one on screen.
    Prompts::setTestMode(false);
}

void TestBusyForm::cleanup()
{
    if (m_stopped > 0)
        ::kill(m_stopped, SIGCONT);
    m_stopped = 0;
    Prompts::setTestMode(true);
}

QString TestBusyForm::pageText(const QString& expression)
{
    if (!m_app.View()->ExecuteScript(u"document.getElementById('nativeBuffer').value = String("_s + expression + u");"_s))
        return u"<script failed>"_s;
    QString text;
    m_app.View()->ReadNativeBuffer(text);
    return text;
}

QPoint TestBusyForm::centreOf(const QString& selector)
{
    const QStringList xy = pageText(u"(function () { var r = document.querySelector('"_s + selector
                                    + u"').getBoundingClientRect();"
                                      " return Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / 2); })()"_s)
                               .split(u',');
    return xy.size() == 2 ? m_app.View()->widget()->mapToGlobal(QPoint(xy[0].toInt(), xy[1].toInt())) : QPoint();
}

void TestBusyForm::click(const QPoint& at)
{
    QVERIFY(xdotool({u"mousemove"_s, u"--sync"_s, QString::number(at.x()), QString::number(at.y()), u"click"_s, u"1"_s}));
}

// The note over the form while it waits, or nothing.
QString TestBusyForm::busyNote()
{
    for (QLabel* label : m_app.View()->widget()->findChildren<QLabel*>()) {
        if (label->isVisible())
            return label->text();
    }
    return {};
}

QMessageBox* TestBusyForm::question()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            return box;
    }
    return nullptr;
}

void TestBusyForm::shoot(const QString& name)
{
    QApplication::processEvents();
    const QPixmap shot = m_app.MainFrame()->screen()->grabWindow(0);
    QVERIFY(shot.save(QStringLiteral(KESTROVA_BUILD_DIR "/") + name + u".png"_s));
}

void TestBusyForm::typingWhileWaitingReachesTheForm_data()
{
    QTest::addColumn<int>("busySeconds"); // how long the page's script runs; 0 stops the renderer instead
    QTest::addColumn<bool>("asked");      // the wait lasts until the question about the silent form shows
    QTest::newRow("busy for 8 s") << 8 << false;
    QTest::newRow("busy for 20 s, asked meanwhile") << 20 << true;
    QTest::newRow("renderer stopped") << 0 << false;
    QTest::newRow("renderer stopped, asked meanwhile") << 0 << true;
}

// Ctrl+S on a form that is busy: keys typed at once, keys typed once the form shows it is
// busy, and, while the question shows, a click into another field and keys after it. The
// form answers by itself (its script ends, or its renderer goes on), and everything
// typed is in the fields it was typed into, in order.
void TestBusyForm::typingWhileWaitingReachesTheForm()
{
    QFETCH(int, busySeconds);
    QFETCH(bool, asked);
    const QPoint street = centreOf(kStreet);
    WebHost* host = m_app.View()->host();
    const pid_t renderer = pid_t(host->rendererPid());
    QVERIFY(renderer > 0);
    if (busySeconds > 0) {
        // The next collect of the record, the one Save makes, runs that long.
        QVERIFY(m_app.View()->ExecuteScript(
            u"window.collectRecord = (function (real) { var busy = true; return function () {"
            " if (busy) { busy = false; var end = Date.now() + %1; while (Date.now() < end) {} } return real(); }; })(collectRecord);"_s
                .arg(busySeconds * 1000)));
    } else {
        m_stopped = renderer;
        ::kill(renderer, SIGSTOP);
    }
    QVERIFY(xdotool({u"key"_s, u"ctrl+s"_s, u"type"_s, u"--delay"_s, u"40"_s, u"Ab"_s}));

    // The steps run inside the program's wait, as the form's answers come.
    enum Step { Note, Question, Release, Answered };
    int step = Note;
    QString shownNote;
    QString asking;
    const bool done = EngineTest::waitUntil([&] {
        switch (step) {
        case Note:
            shownNote = busyNote();
            if (shownNote.isEmpty())
                return false;
            if (asked)
                shoot(u"kestrova-busy-note"_s);
            if (!xdotool({u"type"_s, u"--delay"_s, u"40"_s, u"Cd"_s}))
                return true;
            step = asked ? Question : Release;
            return false;
        case Question:
            if (!question())
                return false;
            asking = question()->text();
            shoot(u"kestrova-busy-question"_s);
            step = Release;
            return false;
        case Release:
            // A click in another field and keys for it, with the question (if any) on screen.
            if (!xdotool({u"mousemove"_s, u"--sync"_s, QString::number(street.x()), QString::number(street.y()),
                          u"click"_s, u"1"_s, u"type"_s, u"--delay"_s, u"40"_s, u"Ef"_s}))
                return true;
            if (m_stopped > 0)
                ::kill(m_stopped, SIGCONT);
            m_stopped = 0;
            step = Answered;
            return false;
        case Answered:
            return !host->isWaiting() && !question();
        }
        return true;
    }, 120000);
    QVERIFY2(done, qPrintable(u"stuck before step %1"_s.arg(step)));
    QVERIFY2(shownNote.contains(u"What you type is kept"_s), qPrintable(shownNote));
    if (asked)
        QVERIFY2(asking.startsWith(u"The form has not answered for"_s), qPrintable(asking));

    WAIT_COMPARE(pageText(u"document.querySelector('"_s + kLastName + u"').value + '|' + document.querySelector('"_s
                                       + kStreet + u"').value"_s),
                              u"AbCd|Ef"_s, 30000);
    QCOMPARE(pageText(u"document.activeElement === document.querySelector('"_s + kStreet + u"')"_s), u"true"_s);
    // The same form: it was never reloaded, and the save went through.
    QVERIFY(EngineTest::messageTexts().isEmpty());
    QVERIFY(!m_app.View()->RecordPath().isEmpty());
}

void TestBusyForm::stoppedFormIsNoticed_data()
{
    QTest::addColumn<bool>("changed"); // the form was just typed into, so a copy of the work is due
    QTest::newRow("idle") << false;
    QTest::newRow("just typed into") << true;
}

// A renderer stopped while nobody waits on the form is noticed: the question comes
// without a command to wait on. Keys typed before it and while it shows reach the form
// once the renderer goes on, and the question goes by itself.
void TestBusyForm::stoppedFormIsNoticed()
{
    QFETCH(bool, changed);
    QString expected;
    if (changed) {
        QVERIFY(xdotool({u"type"_s, u"--delay"_s, u"40"_s, u"Xy"_s}));
        WAIT_COMPARE(pageText(u"document.querySelector('"_s + kLastName + u"').value"_s), u"Xy"_s, 30000);
        expected = u"Xy"_s;
    }
    WebHost* host = m_app.View()->host();
    m_stopped = pid_t(host->rendererPid());
    QVERIFY(m_stopped > 0);
    ::kill(m_stopped, SIGSTOP);
    QVERIFY(xdotool({u"type"_s, u"--delay"_s, u"40"_s, u"Pq"_s}));

    bool asked = false;
    const bool done = EngineTest::waitUntil([&] {
        if (!asked) {
            if (!question())
                return false;
            asked = true;
            if (!xdotool({u"type"_s, u"--delay"_s, u"40"_s, u"Zw"_s}))
                return true;
            ::kill(m_stopped, SIGCONT);
            m_stopped = 0;
            return false;
        }
        return !host->isWaiting() && !question();
    }, 60000);
    QVERIFY2(asked, "no question within a minute of the renderer stopping");
    QVERIFY(done);
    WAIT_COMPARE(pageText(u"document.querySelector('"_s + kLastName + u"').value"_s), expected + u"PqZw"_s,
                              30000);
    QVERIFY(EngineTest::messageTexts().isEmpty());
}

int main(int argc, char** argv)
{
    return EngineTest::runUnderX<TestBusyForm>(argc, argv);
}

#include "tst_x11_busyform.moc"
