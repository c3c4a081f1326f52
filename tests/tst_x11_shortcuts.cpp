// Under a real X server: the four accelerators act while the caret is in a page field,
// and the page sees none of their keys. Also leaves a screenshot of the started
// program in the build folder for a person to look at.

#include "app/CKestrovaApp.h"
#include "app/CMainFrame.h"
#include "host/Prompts.h"
#include "tests/AppTest.h"
#include "tests/EngineTest.h"
#include "view/CKestrovaView.h"

#include <QDialog>
#include <QPrintDialog>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestShortcuts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void acceleratorsActInsideThePage_data();
    void acceleratorsActInsideThePage();
    void screenshot();

private:
    void focusPageField();
    QString keysSeenByPage();

    QTemporaryDir m_data;
    CKestrovaApp m_app;
    QStringList m_dialogs;
};

void TestShortcuts::initTestCase()
{
    EngineTest::useScratchData(m_data.path());
    QVERIFY(AppTest::start(m_app));
    QVERIFY(m_app.View()->ExecuteScript(
        u"window.keysSeen = [];"
        "['keydown','keypress','keyup'].forEach(function (type) {"
        "  document.addEventListener(type, function (e) { window.keysSeen.push(type + ':' + e.key.toLowerCase()); }, true);"
        "});"_s));
}

void TestShortcuts::cleanupTestCase()
{
    m_app.ExitInstance(0);
}

void TestShortcuts::focusPageField()
{
    m_app.View()->widget()->setFocus();
    QVERIFY(m_app.View()->ExecuteScript(
        u"(function () { var field = document.querySelector('#formArea input[type=text]');"
        " field.focus(); if (document.activeElement !== field) throw new Error('no focus'); })();"_s));
    WAIT_VERIFY(QApplication::focusWidget() != nullptr, 10000);
}

QString TestShortcuts::keysSeenByPage()
{
    m_app.View()->ExecuteScript(u"document.getElementById('nativeBuffer').value = window.keysSeen.join(' ');"
                                "window.keysSeen = [];"_s);
    QString seen;
    m_app.View()->ReadNativeBuffer(seen);
    return seen;
}

void TestShortcuts::acceleratorsActInsideThePage_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("letter");
    QTest::newRow("Ctrl+S saves") << int(Qt::Key_S) << u"s"_s;
    QTest::newRow("Ctrl+O opens") << int(Qt::Key_O) << u"o"_s;
    QTest::newRow("Ctrl+N starts a new record") << int(Qt::Key_N) << u"n"_s;
    QTest::newRow("Ctrl+P prints") << int(Qt::Key_P) << u"p"_s;
}

void TestShortcuts::acceleratorsActInsideThePage()
{
    QFETCH(int, key);
    QFETCH(QString, letter);
    Prompts::clearTestRecords();
    bool printDialogShown = false;
    Prompts::setDialogHandler([&](QDialog& dialog) {
        printDialogShown = qobject_cast<QPrintDialog*>(&dialog) != nullptr;
        return false;
    });
    m_app.View()->Session().setPath(u"/records/before.kiv"_s);
    focusPageField();
    keysSeenByPage();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::ControlModifier);
    // What each key does, seen from outside the page.
    const auto acted = [&] {
        switch (key) {
        case Qt::Key_S:
            return !Prompts::shownMessages().isEmpty();
        case Qt::Key_O:
            return !Prompts::fileRequests().isEmpty();
        case Qt::Key_N:
            return m_app.View()->RecordPath().isEmpty();
        default:
            return printDialogShown;
        }
    };
    WAIT_VERIFY(acted(), 30000);
    WAIT_VERIFY(m_app.View()->IsIdle(), 30000);

    switch (key) {
    case Qt::Key_S: // a record with a file is saved over it; here the folder does not exist
    case Qt::Key_O:
        if (key == Qt::Key_O) {
            QCOMPARE(Prompts::fileRequests().size(), 1);
            QVERIFY(!Prompts::fileRequests().at(0).save);
        } else {
            QCOMPARE(Prompts::shownMessages().size(), 1);
            QCOMPARE(EngineTest::messageHeads(), QStringList{u"Could not save the occupational-health record."_s});
        }
        break;
    case Qt::Key_N:
        QVERIFY(m_app.View()->RecordPath().isEmpty());
        QVERIFY2(!m_app.MainFrame()->windowTitle().contains(u".kiv"_s) && m_app.MainFrame()->windowTitle().endsWith(u"[*] - Kestrova"_s), qPrintable(m_app.MainFrame()->windowTitle()));
        break;
    case Qt::Key_P:
        QVERIFY(printDialogShown);
        break;
    }
    const QString seen = keysSeenByPage();
    QVERIFY2(!seen.contains(u':' + letter), qPrintable(seen));
}

void TestShortcuts::screenshot()
{
    CMainFrame* frame = m_app.MainFrame();
    QVERIFY(frame->isMaximized());
    QVERIFY(frame->width() >= frame->screen()->availableGeometry().width() - 20);
    QVERIFY(AppTest::waitForFrame(*m_app.View()));
    const QPixmap shot = frame->screen()->grabWindow(0);
    QVERIFY(shot.save(QStringLiteral(KESTROVA_BUILD_DIR "/kestrova-screenshot.png")));
}

int main(int argc, char** argv)
{
    return EngineTest::runUnderX<TestShortcuts>(argc, argv);
}

#include "tst_x11_shortcuts.moc"
