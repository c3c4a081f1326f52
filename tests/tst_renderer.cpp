// The page's renderer process dies or hangs: while idle, while a record is being
// saved, while printing. The program must not hang or crash, must tell the user,
// must bring the form back with the clinic defaults laid over it, and must leave the
// record file on disk exactly as it was.

#include "host/Prompts.h"
#include "storage/TextFiles.h"
#include "tests/EngineTest.h"
#include "view/CKestrovaView.h"
#include "view/ViewTexts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <memory>

#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;
using EngineTest::fileBytes;
using EngineTest::messageTexts;

namespace {

const QString kCollectFailed = u"Could not collect the occupational-health information from the form."_s;
const QString kPrintFailed = u"The form could not be printed."_s;

} // namespace

class TestRenderer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rendererLostComesBack_data();
    void rendererLostComesBack();
    void slowFormIsAskedAbout_data();
    void slowFormIsAskedAbout();
    void stoppedRendererNoticedWhileIdle_data();
    void stoppedRendererNoticedWhileIdle();
    void busyFormShowsWhy_data();
    void busyFormShowsWhy();

private:
    QString clinicName();
    QString typedName();
    void typeName();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_frame;
    std::unique_ptr<CKestrovaView> m_view;
};

void TestRenderer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    EngineTest::useScratchData(m_dir->filePath(u"data"_s));
    QVERIFY(WriteUtf8File(GetDefaultsFilePath(),
                          u"{\"format\":\"kestrova-defaults\",\"version\":1,\"clinic\":{\"name\":\"Harbor Clinic\"}}"_s));
    Prompts::clearTestRecords();
    Prompts::setDialogHandler({});
    m_frame = std::make_unique<QWidget>();
    m_view = std::make_unique<CKestrovaView>();
    m_view->setFrame(m_frame.get());
    QVERIFY(EngineTest::loadFormsPage(*m_view));
}

void TestRenderer::cleanup()
{
    Prompts::setDialogHandler({});
    m_view.reset();
    m_frame.reset();
    m_dir.reset();
}

QString TestRenderer::clinicName()
{
    if (!m_view->ExecuteScript(u"document.getElementById('nativeBuffer').value=collectRecord();"_s))
        return u"<collect failed>"_s;
    QString text;
    m_view->ReadNativeBuffer(text);
    const QJsonObject record = QJsonDocument::fromJson(text.toUtf8()).object();
    return record.value(u"shared"_s).toObject().value(u"clinic"_s).toObject().value(u"name"_s).toString();
}

void TestRenderer::rendererLostComesBack_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("messages");
    const QString reloaded = ViewTexts::formReloaded();
    QTest::newRow("killed while idle") << u"kill-idle"_s << QStringList{reloaded};
    QTest::newRow("hung while idle") << u"hang-idle"_s << QStringList{reloaded};
    QTest::newRow("killed while saving") << u"kill-save"_s << QStringList{kCollectFailed, reloaded};
    QTest::newRow("hung while saving") << u"hang-save"_s << QStringList{kCollectFailed, reloaded};
    QTest::newRow("killed while printing") << u"kill-print"_s << QStringList{kPrintFailed, reloaded};
    QTest::newRow("hung while preparing print") << u"hang-print"_s << QStringList{kPrintFailed, reloaded};
    // The form's renderer is out of the job once its pages are copied: the copy prints.
    QTest::newRow("killed while its copy prints") << u"kill-copy"_s << QStringList{reloaded};
}

void TestRenderer::rendererLostComesBack()
{
    QFETCH(QString, fault);
    QFETCH(QStringList, messages);

    // An open record with a file, changed on the form since, and the defaults laid over.
    const QString path = m_dir->filePath(u"patient.kiv"_s);
    QVERIFY(WriteUtf8File(path, u"{\"format\":\"kestrova-record\",\"version\":1,"
                                "\"shared\":{\"patient\":{\"lastName\":\"Okafor\"}}}"_s));
    const QByteArray onDisk = fileBytes(path);
    Prompts::setNextFileName(path);
    m_view->OpenRecord();
    QCOMPARE(messageTexts(), QStringList());
    QCOMPARE(m_view->RecordPath(), path);
    QVERIFY(m_view->ExecuteScript(u"window.collectRecord = (function (real) { return function () {"
                                  " return real().replace('Okafor', 'Changed'); }; })(collectRecord);"_s));

    QSignalSpy restarted(m_view->host(), &WebHost::rendererRestarted);
    WebHost* host = m_view->host();
    const auto killSoon = [host] { QTimer::singleShot(0, host, [host] { host->killRenderer(); }); };
    if (fault.startsWith(u"hang")) {
        host->setScriptTimeout(3000);
        Prompts::setQuestionHandler([](const QString&) { return WebHost::ReloadForm; });
    }

    if (fault == u"kill-idle") {
        host->killRenderer();
    } else if (fault == u"hang-idle") {
        // The page loops for ever; the next script the program runs times out.
        m_view->ExecuteScript(u"setTimeout(function () { for (;;) {} }, 0);"_s);
        // A script that comes before the loop starts still runs; the first after it times out.
        QVERIFY(QTest::qWaitFor([&] { return !m_view->ExecuteScript(u"1;"_s); }, 60000));
    } else if (fault == u"kill-save") {
        killSoon();
        m_view->SaveRecord(false);
    } else if (fault == u"hang-save") {
        QVERIFY(m_view->ExecuteScript(u"window.collectRecord = function () { for (;;) {} };"_s));
        m_view->SaveRecord(false);
    } else {
        // Qt WebEngine 6.4 takes the whole program down when a renderer is lost while it
        // prints; the program prints a copy of the form in a renderer of its own.
        const QString pdf = m_dir->filePath(u"form.pdf"_s);
        if (fault == u"hang-print")
            QVERIFY(m_view->ExecuteScript(u"window.preparePrintCurrent = function () { for (;;) {} };"_s));
        if (fault == u"kill-copy")
            connect(host, &WebHost::printingCopy, host, [host] { host->killRenderer(); });
        Prompts::setDialogHandler([&](QDialog& dialog) {
            auto* print = qobject_cast<QPrintDialog*>(&dialog);
            if (!print)
                return false;
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdf);
            if (fault == u"kill-print")
                killSoon();
            return true;
        });
        m_view->PrintJob(false, false);
        Prompts::setDialogHandler({});
        if (fault == u"kill-copy")
            QVERIFY(fileBytes(pdf).startsWith("%PDF"));
    }

    // The form comes back, the user is told, and the defaults are on it again.
    QVERIFY(restarted.count() > 0 || restarted.wait(60000));
    QTRY_VERIFY_WITH_TIMEOUT(m_view->IsIdle() && messageTexts().size() >= messages.size(), 60000);
    host->setScriptTimeout(30000);
    QTRY_COMPARE_WITH_TIMEOUT(clinicName(), u"Harbor Clinic"_s, 60000);
    QCOMPARE(messageTexts(), messages);
    for (const Prompts::ShownMessage& shown : Prompts::shownMessages())
        QCOMPARE(shown.icon, Prompts::Icon::Error);
    QCOMPARE(fileBytes(path), onDisk);
    // The form no longer shows the file, so the title no longer names it.
    QVERIFY(m_view->RecordPath().isEmpty());
    QVERIFY2(!m_frame->windowTitle().contains(u".kiv"_s) && m_frame->windowTitle().endsWith(u"[*] - Kestrova"_s), qPrintable(m_frame->windowTitle()));

    // The program goes on: a plain Save asks where to write the form as it is, and
    // leaves the patient's file alone.
    Prompts::clearTestRecords();
    const QString next = m_dir->filePath(u"after.kiv"_s);
    Prompts::setNextFileName(next);
    m_view->SaveRecord(false);
    QCOMPARE(messageTexts(), QStringList());
    QCOMPARE(Prompts::fileRequests().size(), 1);
    QString saved;
    QVERIFY(ReadUtf8File(next, saved));
    QVERIFY(saved.contains(u"Harbor Clinic"_s));
    QVERIFY(!saved.contains(u"Changed"_s));
    QCOMPARE(fileBytes(path), onDisk);
}

// A field typed into on the form, to tell the same form from a reloaded one.
void TestRenderer::typeName()
{
    QVERIFY(m_view->ExecuteScript(u"var f=document.querySelector('input[type=text]');"
                                  "f.value='Typed Before';f.dispatchEvent(new Event('input',{bubbles:true}));"_s));
}

QString TestRenderer::typedName()
{
    if (!m_view->ExecuteScript(u"document.getElementById('nativeBuffer').value="
                               "document.querySelector('input[type=text]').value;"_s))
        return u"<no answer>"_s;
    QString text;
    m_view->ReadNativeBuffer(text);
    return text;
}

void TestRenderer::slowFormIsAskedAbout_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("keep waiting") << int(WebHost::KeepWaiting);
    QTest::newRow("reload") << int(WebHost::ReloadForm);
}

// A script call that runs long (a long note prepared for print, say) is asked about,
// never ended unasked; waiting on lets it finish on the same form.
void TestRenderer::slowFormIsAskedAbout()
{
    QFETCH(int, answer);
    typeName();
    QSignalSpy restarted(m_view->host(), &WebHost::rendererRestarted);
    m_view->host()->setScriptTimeout(2000);
    Prompts::setQuestionHandler([answer](const QString&) { return answer; });

    const bool ran = m_view->ExecuteScript(u"var end=Date.now()+8000;while(Date.now()<end){}"_s);
    m_view->host()->setScriptTimeout(30000);
    QVERIFY(!Prompts::askedQuestions().isEmpty());
    QVERIFY(Prompts::askedQuestions().constFirst().startsWith(u"The form has not answered for"_s));
    if (answer == WebHost::KeepWaiting) {
        QVERIFY(ran);
        QCOMPARE(typedName(), u"Typed Before"_s);
        QCOMPARE(restarted.count(), 0);
        QCOMPARE(messageTexts(), QStringList());
    } else {
        QVERIFY(!ran);
        QVERIFY(restarted.count() > 0 || restarted.wait(60000));
        QTRY_COMPARE_WITH_TIMEOUT(messageTexts(), QStringList{ViewTexts::formReloaded()}, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(clinicName(), u"Harbor Clinic"_s, 60000);
    }
}

void TestRenderer::stoppedRendererNoticedWhileIdle_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("reload") << int(WebHost::ReloadForm);
    QTest::newRow("resumes, keep waiting") << int(WebHost::KeepWaiting);
}

// A renderer stopped while nobody uses the form is noticed by the heartbeat and the
// user asked; nothing is stopped for good unasked.
void TestRenderer::stoppedRendererNoticedWhileIdle()
{
    QFETCH(int, answer);
    typeName();
    WebHost* host = m_view->host();
    QSignalSpy restarted(host, &WebHost::rendererRestarted);
    const pid_t pid = pid_t(host->rendererPid());
    QVERIFY(pid > 0);
    Prompts::setQuestionHandler([answer, pid](const QString&) {
        if (answer == WebHost::KeepWaiting)
            ::kill(pid, SIGCONT);
        return answer;
    });
    ::kill(pid, SIGSTOP);

    QVERIFY(EngineTest::waitUntil([] { return !Prompts::askedQuestions().isEmpty(); }));
    if (answer == WebHost::ReloadForm) {
        QVERIFY(restarted.count() > 0 || restarted.wait(60000));
        QTRY_COMPARE_WITH_TIMEOUT(messageTexts(), QStringList{ViewTexts::formReloaded()}, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(clinicName(), u"Harbor Clinic"_s, 60000);
    } else {
        QCOMPARE(typedName(), u"Typed Before"_s);
        QCOMPARE(restarted.count(), 0);
        QCOMPARE(messageTexts(), QStringList());
    }
}

void TestRenderer::busyFormShowsWhy_data()
{
    QTest::addColumn<bool>("print");
    QTest::newRow("script call") << false;
    QTest::newRow("print to PDF") << true;
}

// While a call waits on a stopped renderer, input is held back only briefly without
// a word: the form shows it is busy. The call finishes once the renderer goes on.
void TestRenderer::busyFormShowsWhy()
{
    QFETCH(bool, print);
    WebHost* host = m_view->host();
    const pid_t pid = pid_t(host->rendererPid());
    QVERIFY(pid > 0);
    QString shown;
    bool busyCursor = false;
    // Looks, while the call waits, until the form says it is busy; then lets the
    // renderer go on. If it never says so, the renderer goes on at the deadline.
    QTimer look;
    QElapsedTimer waited;
    connect(&look, &QTimer::timeout, host, [&] {
        for (QLabel* label : host->widget()->findChildren<QLabel*>()) {
            if (!label->isHidden())
                shown = label->text();
        }
        busyCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        if ((!shown.isEmpty() && busyCursor) || waited.elapsed() > 30000) {
            look.stop();
            ::kill(pid, SIGCONT);
        }
    });
    waited.start();
    look.start(50);
    ::kill(pid, SIGSTOP);
    const bool done = print ? host->printToPdf(m_dir->filePath(u"form.pdf"_s)) : m_view->ExecuteScript(u"1;"_s);
    QVERIFY(done);
    QVERIFY2(shown.startsWith(u"The form is busy"_s), qPrintable(shown));
    QVERIFY(busyCursor);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(Prompts::askedQuestions().isEmpty());
}

int main(int argc, char** argv)
{
    return EngineTest::run<TestRenderer>(argc, argv);
}

#include "tst_renderer.moc"
