// Real keys typed into the running program, the program gone without a close (as when
// it is killed), and a new start: the typing is back, the title names the file, and
// the note saying so is in sight. Leaves a screenshot in the build folder.

#include "app/CKestrovaApp.h"
#include "app/CMainFrame.h"
#include "host/Prompts.h"
#include "storage/RecoveryStore.h"
#include "storage/TextFiles.h"
#include "tests/EngineTest.h"
#include "view/CKestrovaView.h"

#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestRecoveryX11 : public QObject
{
    Q_OBJECT

private slots:
    void typedWorkComesBackAtStart();

private:
    static void start(CKestrovaApp& app);
    static QString pageValue(CKestrovaApp& app, const QString& expression);
};

void TestRecoveryX11::start(CKestrovaApp& app)
{
    QVERIFY(app.InitInstance({u"kestrova"_s}));
    QSignalSpy loaded(app.View()->host(), &WebHost::documentComplete);
    QVERIFY(loaded.wait(60000));
    QTRY_VERIFY_WITH_TIMEOUT(app.View()->IsIdle(), 30000);
    app.MainFrame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app.MainFrame(), 10000));
}

QString TestRecoveryX11::pageValue(CKestrovaApp& app, const QString& expression)
{
    QString value;
    if (!app.View()->ExecuteScript(u"document.getElementById('nativeBuffer').value=String("_s + expression + u");"_s)
        || !app.View()->ReadNativeBuffer(value))
        return u"<read failed>"_s;
    return value;
}

void TestRecoveryX11::typedWorkComesBackAtStart()
{
    QTemporaryDir data;
    EngineTest::useScratchData(data.path());
    const QString patient = GetRecordsFolder() + u"/jane-doe.kiv"_s;
    QVERIFY(WriteUtf8File(patient, u"{\"format\":\"kestrova-record\",\"version\":1,"
                                   "\"shared\":{\"patient\":{\"lastName\":\"Doe\"}}}"_s));
    const QString copy = RecoveryStore::defaultFolder() + u"/unsaved-work.kivr"_s;
    const QString lastName = u"document.querySelector('[data-path=\"patient.lastName\"] input')"_s;

    {
        CKestrovaApp first;
        start(first);
        Prompts::setNextFileName(patient);
        first.View()->OpenRecord();
        first.View()->widget()->setFocus();
        QVERIFY(first.View()->ExecuteScript(lastName + u".focus();"_s));
        QTRY_VERIFY(QApplication::focusWidget() != nullptr);
        QTest::keyClicks(QApplication::focusWidget(), u"-Okafor"_s);
        QTRY_COMPARE_WITH_TIMEOUT(pageValue(first, lastName + u".value"_s), u"Doe-Okafor"_s, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(EngineTest::fileBytes(copy).contains("Doe-Okafor"), 30000);
        // Gone without a close, as a killed program goes.
        first.ExitInstance(0);
    }

    CKestrovaApp second;
    start(second);
    QTRY_COMPARE_WITH_TIMEOUT(pageValue(second, lastName + u".value"_s), u"Doe-Okafor"_s, 30000);
    QCOMPARE(second.MainFrame()->windowTitle(), u"Kestrova - jane-doe.kiv"_s);
    const QString note = pageValue(second, u"document.getElementById('recoveryText').textContent"_s);
    QVERIFY2(note.startsWith(u"Unsaved work on jane-doe.kiv from "_s), qPrintable(note));
    // The note is in sight, not above a scrolled form.
    QCOMPARE(pageValue(second, u"(function(){var r=document.getElementById('recoveryBar').getBoundingClientRect();"
                               "return r.height>0&&r.top>=0&&r.bottom<=innerHeight;})()"_s),
             u"true"_s);
    QTest::qWait(500);
    const QPixmap shot = second.MainFrame()->screen()->grabWindow(0);
    QVERIFY(shot.save(QStringLiteral(KESTROVA_BUILD_DIR "/kestrova-recovery-screenshot.png")));
    second.ExitInstance(0);
}

int main(int argc, char** argv)
{
    return EngineTest::run<TestRecoveryX11>(argc, argv);
}

#include "tst_x11_recovery.moc"
