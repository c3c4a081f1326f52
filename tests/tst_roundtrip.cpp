// Whatever the page saves opens again: records typed into the real page, saved through
// the record commands, reopened and collected give the same bytes.

#include "host/Prompts.h"
#include "storage/TextFiles.h"
#include "tests/EngineTest.h"
#include "view/CKestrovaView.h"

#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void typedRecordsOpenAgain_data();
    void typedRecordsOpenAgain();
    void recordNearTheFileLimitOpensAgain();
    void recordOverTheFileLimitIsNotWritten();

private:
    void typeIntoFirst(const QString& selector, const QString& valueExpression);
    QString collected();
    void savesAndOpensAgain();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_frame;
    std::unique_ptr<CKestrovaView> m_view;
};

void TestRoundTrip::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    EngineTest::useScratchData(m_dir->path());
    m_frame = std::make_unique<QWidget>();
    m_view = std::make_unique<CKestrovaView>();
    m_view->setFrame(m_frame.get());
    QVERIFY(EngineTest::loadFormsPage(*m_view));
}

void TestRoundTrip::cleanupTestCase()
{
    m_view.reset();
    m_frame.reset();
    m_dir.reset();
}

// Sets a field of the form on screen as typing or pasting would, so the page itself
// takes the value into its record.
void TestRoundTrip::typeIntoFirst(const QString& selector, const QString& valueExpression)
{
    const QString script = uR"(
        try { (function () {
            const input = document.querySelector('#formArea %1');
            if (!input) throw new Error('no field');
            input.focus();
            input.value = %2;
            input.dispatchEvent(new Event('input', { bubbles: true }));
        })(); } catch (e) { document.getElementById('nativeBuffer').value = String(e.stack); throw e; })"_s.arg(selector, valueExpression);
    if (!m_view->ExecuteScript(script)) {
        QString error;
        m_view->ReadNativeBuffer(error);
        QFAIL(qPrintable(error.left(2000)));
    }
}

QString TestRoundTrip::collected()
{
    QString text;
    if (!m_view->ExecuteScript(u"document.getElementById('nativeBuffer').value=collectRecord();"_s)
        || !m_view->ReadNativeBuffer(text))
        return u"<collect failed>"_s;
    return text;
}

void TestRoundTrip::typedRecordsOpenAgain_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("name");
    // The note goes into the first text area of the form on screen, the name into its
    // first text box; both are expressions evaluated in the page.
    QTest::newRow("pasted referral letter, 70,000 characters")
        << u"'Referral letter: '.repeat(4118)"_s << u"'Doe'"_s;
    QTest::newRow("note of 1 MiB")
        << u"'Ren\\u00e9e M\\u00fcller, 12 mg <b>daily</b>. '.repeat(32768) + '\\ud83d\\ude00 \\u4e2d\\u6587 \\u2028'"_s
        << u"'<img src=x onerror=alert(1)>'"_s;
    QTest::newRow("control characters and a lone surrogate")
        << u"'a\\u0000b\\r\\nc\\td\\ud800e\"\\\\'"_s << u"'O\\'Brien'"_s;
}

void TestRoundTrip::typedRecordsOpenAgain()
{
    QFETCH(QString, note);
    QFETCH(QString, name);
    m_view->NewRecord();
    typeIntoFirst(u"textarea"_s, note);
    typeIntoFirst(u"input[type=text]"_s, name);
    savesAndOpensAgain();
}

// Near the file limit: the text sits in a form that is not on screen, as a visible
// text area holding tens of megabytes takes the engine minutes to lay out.
void TestRoundTrip::recordNearTheFileLimitOpensAgain()
{
    const QString big(31 * 1024 * 1024, u'w');
    const QString text = uR"({"format":"kestrova-record","version":1,"forms":["ca-20"],)"
                         uR"("shared":{"patient":{"lastName":"Near-Limit"}},"formData":{"ca-20":{"remarks":")"_s
                         + big + uR"("}}})"_s;
    QVERIFY(m_view->WriteNativeBuffer(text));
    QVERIFY(m_view->ExecuteScript(u"loadRecord(document.getElementById('nativeBuffer').value);"_s));
    savesAndOpensAgain();
}

void TestRoundTrip::savesAndOpensAgain()
{
    Prompts::clearTestRecords();
    const QString typed = collected();
    const QString path = m_dir->filePath(u"roundtrip.kiv"_s);
    QFile::remove(path);
    Prompts::setNextFileName(path);
    m_view->SaveRecord(false);
    QVERIFY2(Prompts::shownMessages().isEmpty(), qPrintable(EngineTest::messageTexts().join(u'\n')));
    QString saved;
    QVERIFY(ReadUtf8File(path, saved));
    QCOMPARE(saved.size(), typed.size());
    QVERIFY(saved == typed);

    m_view->NewRecord();
    Prompts::setNextFileName(path);
    m_view->OpenRecord();
    QVERIFY2(Prompts::shownMessages().isEmpty(), qPrintable(EngineTest::messageTexts().join(u'\n')));
    QCOMPARE(m_view->RecordPath(), path);
    const QString reopened = collected();
    QCOMPARE(reopened.size(), saved.size());
    QVERIFY(reopened == saved);
}

// A record too big for its file is refused on saving, with a message, and nothing is
// written: never a file that cannot be opened.
void TestRoundTrip::recordOverTheFileLimitIsNotWritten()
{
    Prompts::clearTestRecords();
    m_view->NewRecord();
    const QString half(17 * 1024 * 1024, u'x');
    const QString text = uR"({"format":"kestrova-record","version":1,"formData":{"ca-20":{"remarks":")"_s + half
                         + uR"(","history":")"_s + half + uR"("}}})"_s;
    QVERIFY(m_view->WriteNativeBuffer(text));
    QVERIFY(m_view->ExecuteScript(u"loadRecord(document.getElementById('nativeBuffer').value);"_s));
    const QString path = m_dir->filePath(u"too-big.kiv"_s);
    Prompts::setNextFileName(path);
    m_view->SaveRecord(false);
    QCOMPARE(Prompts::shownMessages().size(), 1);
    QVERIFY(!QFile::exists(path));
    QVERIFY(m_view->RecordPath().isEmpty());
}

int main(int argc, char** argv)
{
    return EngineTest::run<TestRoundTrip>(argc, argv);
}

#include "tst_roundtrip.moc"
