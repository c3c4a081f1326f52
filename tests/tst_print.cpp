// Print and preview in the real engine, and the About box.
#include "host/PagePrinter.h"
#include "host/Prompts.h"
#include "tests/EngineTest.h"
#include "tools/About.h"
#include "view/CKestrovaView.h"
#include "view/CommandIds.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr int kEngineTimeoutMs = 120000;

QUrl fixture(const QString& name)
{
    return QUrl::fromLocalFile(QStringLiteral(KESTROVA_SOURCE_DIR) + u"/tests/data/bridge/"_s + name);
}

// Printing a whole packet takes the engine a while.
bool waitUntil(const std::function<bool()>& condition)
{
    return EngineTest::waitUntil(condition, kEngineTimeoutMs);
}

// Answers the print dialog as a user who prints to the PDF file `pdf` on `paper`
// ("letter" or "A4"), noting the class of every dialog shown in `dialogs`.
void answerPrintDialogWithPdf(const QString& pdf, const QString& paper, QStringList* dialogs = nullptr)
{
    Prompts::setDialogHandler([=](QDialog& dialog) {
        if (dialogs)
            *dialogs << QString::fromLatin1(dialog.metaObject()->className());
        auto* printDialog = qobject_cast<QPrintDialog*>(&dialog);
        if (!printDialog)
            return false;
        printDialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        printDialog->printer()->setOutputFileName(pdf);
        if (paper == u"A4"_s)
            printDialog->printer()->setPageSize(QPageSize(QPageSize::A4));
        return true;
    });
}

// Answers the print dialog as a user who sends the job to the print queue `queue`.
void answerPrintDialogWithQueue(const QString& queue, int copies, QStringList* dialogs = nullptr)
{
    Prompts::setDialogHandler([=](QDialog& dialog) {
        if (dialogs)
            *dialogs << QString::fromLatin1(dialog.metaObject()->className());
        auto* printDialog = qobject_cast<QPrintDialog*>(&dialog);
        if (!printDialog)
            return false;
        printDialog->printer()->setOutputFormat(QPrinter::NativeFormat);
        printDialog->printer()->setPrinterName(queue);
        printDialog->printer()->setCopyCount(copies);
        printDialog->printer()->setCollateCopies(true);
        return true;
    });
}

QString pdfInfo(const QString& path, const QString& key)
{
    QProcess info;
    info.start(u"pdfinfo"_s, {path});
    if (!info.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(info.readAllStandardOutput()).section(key + u':', 1).section(u'\n', 0, 0).trimmed();
}

// Checks that the pages' footers count within each form: each form's pages run
// "Page 1 of n" to "Page n of n" after its code. Returns what is wrong, or nothing;
// `sheets` gets the number of pages of each form, in order.
QString formPageNumbers(const QString& pdf, int pages, QList<int>* sheets = nullptr)
{
    static const QRegularExpression number(u"(\\S+) · Page (\\d+) of (\\d+)"_s);
    int expected = 1;
    int total = 0;
    for (int page = 1; page <= pages; ++page) {
        const QString text = EngineTest::pdfText(pdf, page);
        const QRegularExpressionMatch match = number.match(text);
        if (!match.hasMatch())
            return u"page %1 has no page number: %2"_s.arg(page).arg(text.right(200));
        const int k = match.captured(2).toInt();
        const int n = match.captured(3).toInt();
        if (k != expected || (k > 1 && n != total) || k > n)
            return u"page %1 says %2 of %3"_s.arg(page).arg(k).arg(n);
        total = n;
        expected = k == n ? 1 : k + 1;
        if (k == n && sheets)
            *sheets << n;
    }
    return expected == 1 ? QString() : u"the last form ends early"_s;
}

} // namespace

class TestPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void printToPdfFile_data();
    void printToPdfFile();
    void packetPageNumbers_data();
    void packetPageNumbers();
    void sheets_data();
    void sheets();
    void changedRestrictionPrintsOnEveryForm();
    void preview();
    void previewShowsWholePagesInPlace();
    void previewDrawsPagesInSight_data();
    void previewDrawsPagesInSight();
    void printsToQueue_data();
    void printsToQueue();
    void pausedQueueSaysSo();
    void previewCounter_data();
    void previewCounter();
    void noReentry();
    void printWithoutPage();
    void aboutText();
    void aboutBox();
    void versionOption();

    void cleanupTestCase();

private:
    bool loadView(const QString& name);
    bool startPrintServer();
    QString printServerTool(const QString& tool, const QStringList& arguments);
    QString arrivedFile() const;
    bool loadUrl(const QUrl& url);
    QString pageCalls();

    QTemporaryDir m_dir;
    std::unique_ptr<CKestrovaView> m_view;
    // The tests' own print server and its queue, which writes each job into a PDF file.
    QTemporaryDir m_cups;
    QString m_printServer;
    QString m_queue;
    QString m_serverError;
};

void TestPrint::initTestCase()
{
    QVERIFY(m_dir.isValid());
    EngineTest::useScratchData(m_dir.path());
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed");
    // Before anything asks the print server: libcups reads where it is once.
    if (!startPrintServer())
        qWarning("No print server of the tests' own: %s", qPrintable(m_serverError));
}

void TestPrint::cleanupTestCase()
{
    m_view.reset();
    if (!m_printServer.isEmpty())
        QProcess::execute(u"bash"_s, {QStringLiteral(KESTROVA_SOURCE_DIR) + u"/tests/scripts/cups-server.sh"_s, u"stop"_s,
                                       m_cups.path()});
}

// A cupsd of the tests' own on a domain socket in the scratch folder, with a cups-pdf
// queue. It needs root, as cupsd runs cups-pdf as root; CI runs as root.
bool TestPrint::startPrintServer()
{
#ifdef Q_OS_UNIX
    if (geteuid() != 0) {
        m_serverError = u"not root"_s;
        return false;
    }
#endif
    // Its filters run as another user, who must reach the folder.
    if (!m_cups.isValid()
        || !QFile::setPermissions(m_cups.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                     | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther))
        return false;
    m_queue = u"kestrova-test-%1"_s.arg(QCoreApplication::applicationPid());
    QProcess start;
    start.start(u"bash"_s, {QStringLiteral(KESTROVA_SOURCE_DIR) + u"/tests/scripts/cups-server.sh"_s, u"start"_s,
                            m_cups.path(), m_queue});
    if (!start.waitForFinished(120000) || start.exitCode() != 0) {
        m_serverError = QString::fromUtf8(start.readAllStandardError());
        return false;
    }
    m_printServer = QString::fromUtf8(start.readAllStandardOutput()).trimmed();
    qputenv("CUPS_SERVER", m_printServer.toUtf8());
    return true;
}

// Runs a CUPS command-line tool against the tests' print server; its output.
QString TestPrint::printServerTool(const QString& tool, const QStringList& arguments)
{
    QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(tool, {u"/usr/sbin"_s});
    QProcess process;
    process.start(program, QStringList{u"-h"_s, m_printServer} + arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// The file the queue's printer gets; each job replaces it.
QString TestPrint::arrivedFile() const
{
    return m_cups.filePath(u"out/job.pdf"_s);
}

void TestPrint::init()
{
    Prompts::clearTestRecords();
    m_view = std::make_unique<CKestrovaView>();
    m_view->widget()->resize(900, 700);
    m_view->widget()->show();
}

void TestPrint::cleanup()
{
    m_view.reset();
}

bool TestPrint::loadView(const QString& name)
{
    return loadUrl(fixture(name));
}

bool TestPrint::loadUrl(const QUrl& url)
{
    QSignalSpy complete(m_view->host(), &WebHost::documentComplete);
    m_view->host()->navigate(url);
    return waitUntil([&] {
        for (const QList<QVariant>& report : complete) {
            if (report.at(0).toUrl() == url)
                return true;
        }
        return false;
    }) && waitUntil([&] { return m_view->IsIdle(); });
}

QString TestPrint::pageCalls()
{
    QString text;
    if (!m_view->ExecuteScript(u"document.getElementById('nativeBuffer').value = window.calls ? window.calls.join(' ') : '';"_s)
        || !m_view->ReadNativeBuffer(text))
        return u"(page did not answer)"_s;
    return text;
}

void TestPrint::printToPdfFile_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("commandId");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QString>("paper"); // the size the user picks in the dialog, as pdfinfo names it
    QTest::addColumn<bool>("spare");    // the copy page's renderer was started ahead of the job

    QTest::newRow("current form") << u"page.html"_s << int(ID_FILE_PRINT) << u"Current form laid out for print"_s
                                  << u"preparePrintCurrent"_s << u"letter"_s << false;
    QTest::newRow("current form on a spare copy page")
        << u"page.html"_s << int(ID_FILE_PRINT) << u"Current form laid out for print"_s << u"preparePrintCurrent"_s
        << u"letter"_s << true;
    QTest::newRow("packet on A4") << u"page.html"_s << int(ID_FILE_PRINT_PACKET)
                                  << u"Complete packet laid out for print"_s << u"preparePrintPacket"_s << u"A4"_s
                                  << false;
    QTest::newRow("page without prepare functions") << u"plain.html"_s << int(ID_FILE_PRINT)
                                                    << u"Plain page without print preparation"_s << QString()
                                                    << u"letter"_s << false;
}

void TestPrint::printToPdfFile()
{
    QFETCH(QString, page);
    QFETCH(int, commandId);
    QFETCH(QString, printed);
    QFETCH(QString, calls);
    QFETCH(QString, paper);
    QFETCH(bool, spare);
    QVERIFY(loadView(page));
    PagePrinter& printer = m_view->host()->printer();
    if (spare) {
        printer.spareAfterMs = 0;
        printer.prepareSpareSoon();
        QTRY_VERIFY_WITH_TIMEOUT(printer.hasSpare(), 60000);
    }

    const QString pdf = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".pdf"_s);
    QStringList dialogs;
    answerPrintDialogWithPdf(pdf, paper, &dialogs);
    m_view->Post([view = m_view.get(), commandId] { view->OnCommand(commandId); });
    QVERIFY(waitUntil([&] { return m_view->IsIdle(); }));

    QCOMPARE(dialogs, QStringList{u"QPrintDialog"_s});
    QCOMPARE(pageCalls(), calls);
    QVERIFY(Prompts::shownMessages().isEmpty());
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    // Real text, as the engine laid the page out after the prepare call.
    const QString text = EngineTest::pdfText(pdf);
    QVERIFY2(text.contains(printed), qPrintable(text));
    QVERIFY(m_view->RecordPath().isEmpty());

    const QString pageSize = pdfInfo(pdf, u"Page size"_s);
    QVERIFY2(pageSize.contains(u"("_s + paper + u")"_s), qPrintable(pageSize));
}

void TestPrint::packetPageNumbers_data()
{
    QTest::addColumn<QString>("paper"); // picked in the dialog
    QTest::addColumn<int>("noteWords"); // words of a long note typed on screen, 0 for none
    QTest::addColumn<QString>("form"); // the form shown for typing it
    QTest::addColumn<QString>("field"); // the field typed into, the first of its kind on that form
    QTest::addColumn<bool>("numbered");

    QTest::newRow("Letter") << u"letter"_s << 0 << QString() << QString() << true;
    QTest::newRow("A4") << u"A4"_s << 0 << QString() << QString() << true;
    // Taller than a sheet: the note is cut between words and carries on on the next sheets.
    QTest::newRow("note longer than a page") << u"letter"_s << 4000 << QString() << u"textarea"_s << true;
    // A comment in a table cell cannot be cut: the packet flows over the pages
    // without page numbers, and still loses nothing.
    QTest::newRow("table comment longer than a page") << u"letter"_s << 1500 << u"mcsa-5875"_s
                                                      << u".choice-comment"_s << false;
}

// The real forms page prints the packet of a record holding every form: each
// printed page says which page of how many it is.
void TestPrint::packetPageNumbers()
{
    QFETCH(QString, paper);
    QFETCH(int, noteWords);
    QFETCH(QString, form);
    QFETCH(QString, field);
    QFETCH(bool, numbered);
    QVERIFY(loadUrl(QUrl::fromLocalFile(QStringLiteral(KESTROVA_BUILD_DIR) + u"/html/kestrova.html"_s)));
    QVERIFY(m_view->ExecuteScript(
        u"fillTestData(); Kestrova.forms.list().forEach(function (d) {"
        " var c = document.getElementById('include-' + d.id); if (!c.checked) c.click(); });"_s));
    if (!form.isEmpty()) {
        QVERIFY(m_view->ExecuteScript(
            u"document.getElementById('include-%1').parentNode.querySelector('.form-link').click();"_s.arg(form)));
    }
    if (noteWords) {
        // Paragraphs of words, a blank line between them.
        QVERIFY(m_view->ExecuteScript(
            u"var note = document.querySelector('#formArea %1'), words = [];"
            " for (var i = 0; i < %2; ++i) words.push('quokka' + (i % 150 === 149 ? '\\n\\n' : ' '));"
            " note.value = 'NoteBegins ' + words.join('') + 'NoteEnds';"
            " note.dispatchEvent(new Event('input', { bubbles: true }));"_s.arg(field).arg(noteWords)));
    }

    const QString pdf = m_dir.filePath(u"packet-"_s + QString::fromLatin1(QTest::currentDataTag()) + u".pdf"_s);
    answerPrintDialogWithPdf(pdf, paper);
    m_view->Post([view = m_view.get()] { view->OnCommand(ID_FILE_PRINT_PACKET); });
    QVERIFY(waitUntil([&] { return m_view->IsIdle(); }));
    QVERIFY(Prompts::shownMessages().isEmpty());

    const int pages = pdfInfo(pdf, u"Pages"_s).toInt();
    // At least a page for each of the forms.
    QVERIFY2(pages >= 14, qPrintable(QString::number(pages)));
    for (int page = 1; page <= pages; ++page) {
        const QString text = EngineTest::pdfText(pdf, page);
        // The WH-380 forms go to the employer and name the employee instead.
        QVERIFY2(text.contains(u"Patient: TEST, Patient"_s) || text.contains(u"Employee Name: "_s),
                 qPrintable(QString::number(page)));
        QVERIFY2(text.contains(u"TEST DATA: not a medical record"_s), qPrintable(QString::number(page)));
        static const QRegularExpression pageNumber(u"Page \\d+ of \\d+"_s);
        if (!numbered)
            QVERIFY2(!text.contains(pageNumber), qPrintable(text));
    }
    if (numbered) {
        const QString wrong = formPageNumbers(pdf, pages);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    if (noteWords) {
        // Nothing of the note is lost or repeated: each form that prints it has all
        // its words, in order, however many sheets they take.
        QString copies;
        QVERIFY(m_view->ExecuteScript(u"document.getElementById('nativeBuffer').value ="
                                      " String(document.getElementById('printRoot').textContent.split('NoteBegins').length - 1);"_s));
        QVERIFY(m_view->ReadNativeBuffer(copies));
        QVERIFY2(copies.toInt() >= 1, qPrintable(copies));
        const QString text = EngineTest::pdfText(pdf);
        QCOMPARE(text.count(u"NoteBegins"_s), copies.toInt());
        QCOMPARE(text.count(u"quokka"_s), copies.toInt() * noteWords);
        qsizetype from = 0;
        for (int copy = 0; copy < copies.toInt(); ++copy) {
            const qsizetype begins = text.indexOf(u"NoteBegins"_s, from);
            const qsizetype ends = text.indexOf(u"NoteEnds"_s, begins);
            QVERIFY(begins >= 0 && ends > begins);
            QCOMPARE(text.mid(begins, ends - begins).count(u"quokka"_s), noteWords);
            from = ends;
        }
        if (numbered)
            QVERIFY(text.contains(u"(continued)"_s, Qt::CaseInsensitive));
    }
}

void TestPrint::sheets_data()
{
    QTest::addColumn<QString>("setUp"); // run in the forms page before printing
    QTest::addColumn<int>("commandId"); // 0: the page's "Print for..." dialog prints
    QTest::addColumn<QList<int>>("sheets"); // the most sheets of each printed form, in order
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    const QString everyForm = u"fillTestData(); Kestrova.forms.list().forEach(function (d) {"
                              " var c = document.getElementById('include-' + d.id); if (!c.checked) c.click(); });"_s;
    const QString dialog = u" document.getElementById('printFor').click();"
                           " var d = document.getElementById('recipientDialog');"_s;
    const QString print = u" d.querySelector('[data-command=\"print-packet\"]').click();"_s;
    const QString confidential = u"1910.134 App. C"_s;
    const QString drugRecord = u"Drug & Alcohol"_s;

    // Face sheet, MCSA-5875 in 2 sheets (the agency's form has 4), MCSA-5876 in 1.
    QTest::newRow("DOT visit") << u"fillTestData();"_s << int(ID_FILE_PRINT_PACKET) << QList<int>{1, 2, 1}
                               << QStringList{u"TEST DATA: not a medical record"_s, u"OMB No. 2126-0006"_s}
                               << QStringList{u"Section 4. Medical Examiner Determination (State)"_s};
    // The clinic's own lines are kept with the record and never print on the agency's forms.
    const QString worksheet = u"fillTestData(); var r = JSON.parse(collectRecord()); var f = r.formData['mcsa-5875'];"
                              " Object.assign(f, { bpMedsReviewed: true, bpHistory: 'known', altVision: true, form5871Date: r.shared.visit.examDate,"
                              " form5870Date: r.shared.visit.examDate, reported: true, overrideBp: 'WORKSHEET-REASON', seizureStatus: 'other',"
                              " exemptionType: 'hearing', exemptionNumber: 'EXEMPT-NUMBER-77', exemptionDate: r.shared.visit.examDate });"
                              " Object.assign(r.shared.visit, { bpTreated: true, insulinTreated: true }); loadRecord(JSON.stringify(r));"_s;
    QTest::newRow("MCSA-5875 and 5876 carry only the agency's items")
        << worksheet << int(ID_FILE_PRINT_PACKET) << QList<int>{1, 2, 1}
        << QStringList{u"Expiration Date: 03/31/2028"_s}
        << QStringList{u"Hypertension history"_s, u"On treatment for hypertension"_s, u"medications reviewed"_s,
                       u"Alternative vision standard"_s, u"MCSA-5870"_s, u"MCSA-5871"_s, u"National Registry certification date"_s,
                       u"Reported to the National Registry"_s, u"overrid"_s, u"WORKSHEET-REASON"_s, u"EXEMPT-NUMBER-77"_s,
                       u"worksheet"_s, u"Seizure history"_s, u"Insulin-treated"_s, u"03/31/2025"_s};
    QTest::newRow("packet from the menu holds the confidential forms")
        << everyForm << int(ID_FILE_PRINT_PACKET) << QList<int>{1, 1, 1, 1, 1, 1, 2, 1, 2, 1, 1, 2, 2, 2}
        << QStringList{confidential, drugRecord} << QStringList{};
    QTest::newRow("employer copy") << everyForm + dialog + print << 0 << QList<int>{1, 1, 1, 1}
                                   << QStringList{u"Work Status"_s, u"OSHA Form 301"_s, u"MCSA-5876"_s}
                                   << QStringList{confidential, drugRecord, u"Sprain of ligaments"_s, u"DRIVER HEALTH HISTORY"_s};
    QTest::newRow("confidential form chosen on purpose")
        << everyForm + dialog + u" d.querySelector('input[value=\"respirator-questionnaire\"]').click();"_s + print << 0
        << QList<int>{1, 1, 1, 2, 1} << QStringList{confidential, u"Work Status"_s} << QStringList{drugRecord};
    QTest::newRow("agency copies") << everyForm + dialog + u" d.querySelector('input[value=\"agency\"]').click();"_s + print
                                   << 0 << QList<int>{1, 1, 1, 2, 2} << QStringList{u"CA-20"_s, u"WH-380-F"_s, u"Employee Name: "_s}
                                   << QStringList{confidential, drugRecord, u"OSHA Form 301"_s};
    QTest::newRow("a record without test data") << u"newRecord(); var n = document.querySelector('#formArea [name=\"patient.lastName\"]');"
                                                   " n.value = 'REAL'; n.dispatchEvent(new Event('input', { bubbles: true }));"
                                                   " var r = document.querySelector('#formArea [name=\"visit.reason\"]');"
                                                   " r.value = 'dot'; r.dispatchEvent(new Event('change', { bubbles: true }));"_s
                                                << int(ID_FILE_PRINT_PACKET) << QList<int>{1, 2, 1}
                                                << QStringList{u"Patient: REAL"_s}
                                                << QStringList{u"TEST DATA"_s};
}

// What each print holds, and on how many sheets: each form's pages are numbered
// within the form, and every page of the test data says it is test data.
void TestPrint::sheets()
{
    QFETCH(QString, setUp);
    QFETCH(int, commandId);
    QFETCH(QList<int>, sheets);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QVERIFY(loadUrl(QUrl::fromLocalFile(QStringLiteral(KESTROVA_BUILD_DIR) + u"/html/kestrova.html"_s)));
    const QString pdf = m_dir.filePath(u"sheets-"_s + QString::fromLatin1(QTest::currentDataTag()) + u".pdf"_s);
    answerPrintDialogWithPdf(pdf, u"letter"_s);
    QVERIFY(m_view->ExecuteScript(setUp));
    if (commandId)
        m_view->Post([view = m_view.get(), commandId] { view->OnCommand(commandId); });
    QVERIFY(waitUntil([&] { return QFile::exists(pdf) && m_view->IsIdle(); }));
    QVERIFY(Prompts::shownMessages().isEmpty());
    const QString dir = qEnvironmentVariable("KESTROVA_PRINT_DIR");
    if (!dir.isEmpty())
        QFile::copy(pdf, dir + u"/"_s + QFileInfo(pdf).fileName());

    const int pages = pdfInfo(pdf, u"Pages"_s).toInt();
    QList<int> printed;
    const QString wrong = formPageNumbers(pdf, pages, &printed);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(printed.size(), sheets.size());
    for (qsizetype i = 0; i < sheets.size(); ++i)
        QVERIFY2(printed.at(i) <= sheets.at(i), qPrintable(u"form %1 takes %2 sheets"_s.arg(i + 1).arg(printed.at(i))));
    const bool testData = present.contains(u"TEST DATA: not a medical record"_s);
    const QString text = EngineTest::pdfText(pdf);
    for (int page = 1; testData && page <= pages; ++page)
        QVERIFY2(EngineTest::pdfText(pdf, page).contains(u"TEST DATA: not a medical record"_s), qPrintable(QString::number(page)));
    for (const QString& expected : present)
        QVERIFY2(text.contains(expected), qPrintable(expected));
    for (const QString& unexpected : absent)
        QVERIFY2(!text.contains(unexpected), qPrintable(unexpected));
}

// A restriction changed once prints on every form that prints restrictions: the CA-17
// grid and the work status note show it, CA-16 item 28 and CA-20 item 11 follow it.
void TestPrint::changedRestrictionPrintsOnEveryForm()
{
    QVERIFY(loadUrl(QUrl::fromLocalFile(QStringLiteral(KESTROVA_BUILD_DIR) + u"/html/kestrova.html"_s)));
    const QString pdf = m_dir.filePath(u"restriction.pdf"_s);
    answerPrintDialogWithPdf(pdf, u"letter"_s);
    QVERIFY(m_view->ExecuteScript(
        u"fillTestData(); ['work-status', 'ca-16', 'ca-17', 'ca-20'].forEach(function (id) {"
        " var c = document.getElementById('include-' + id); if (!c.checked) c.click(); });"
        " var r = JSON.parse(collectRecord()); r.shared.visit.resALimit = '25';"
        " r.shared.visit.restrictions = 'No patient transfers (changed).'; loadRecord(JSON.stringify(r));"_s));
    m_view->Post([view = m_view.get()] { view->OnCommand(ID_FILE_PRINT_PACKET); });
    QVERIFY(waitUntil([&] { return QFile::exists(pdf) && m_view->IsIdle(); }));
    const QString dir = qEnvironmentVariable("KESTROVA_PRINT_DIR");
    if (!dir.isEmpty())
        QFile::copy(pdf, dir + u"/restriction.pdf"_s);
    static const QRegularExpression code(u"(Work Status|CA-16 Part B|CA-17|CA-20) · Page"_s);
    QSet<QString> seen;
    const int pages = pdfInfo(pdf, u"Pages"_s).toInt();
    for (int page = 1; page <= pages; ++page) {
        const QString text = EngineTest::pdfText(pdf, page);
        const QRegularExpressionMatch match = code.match(text);
        if (!match.hasMatch())
            continue;
        const QString form = match.captured(1);
        seen.insert(form);
        QVERIFY2(text.contains(u"No patient transfers (changed)."_s), qPrintable(form));
        QVERIFY2(text.contains(QRegularExpression(u"\\b25\\b"_s)), qPrintable(form));
        QVERIFY2(!text.contains(u"20 lb"_s), qPrintable(form));
    }
    QCOMPARE(seen.size(), 4);
}

void TestPrint::preview()
{
    QVERIFY(loadView(u"page.html"_s));
    int pages = -1;
    QString callsWhenShown;
    Prompts::setDialogHandler([&](QDialog& dialog) {
        auto* previewDialog = qobject_cast<QPrintPreviewDialog*>(&dialog);
        if (!previewDialog)
            return false;
        callsWhenShown = pageCalls();
        // Showing the preview makes it ask for the pages, which the engine draws.
        previewDialog->show();
        auto* widget = previewDialog->findChild<QPrintPreviewWidget*>();
        pages = widget ? widget->pageCount() : -2;
        previewDialog->reject();
        return false;
    });
    m_view->Post([view = m_view.get()] { view->OnCommand(ID_FILE_PREVIEW_PACKET); });
    QVERIFY(waitUntil([&] { return m_view->IsIdle(); }));
    QCOMPARE(callsWhenShown, u"preparePrintPacket"_s);
    QVERIFY2(pages >= 1, qPrintable(QString::number(pages)));
    QVERIFY(!m_view->host()->isPrinting());
    // The page keeps the print layout; nothing restores it from our side.
    QCOMPARE(pageCalls(), u"preparePrintPacket"_s);
}

// The preview opens on a whole page, and every page sits on its sheet where the first
// one does (the engine's own print path drew pages 2 onwards shifted by the margins).
void TestPrint::previewShowsWholePagesInPlace()
{
    QVERIFY(loadUrl(QUrl::fromLocalFile(QStringLiteral(KESTROVA_BUILD_DIR) + u"/html/kestrova.html"_s)));
    QVERIFY(m_view->ExecuteScript(u"fillTestData();"_s));
    const QString pdf = m_dir.filePath(u"preview.pdf"_s);
    int zoomMode = -1;
    Prompts::setDialogHandler([&](QDialog& dialog) {
        auto* previewDialog = qobject_cast<QPrintPreviewDialog*>(&dialog);
        if (!previewDialog)
            return false;
        previewDialog->show();
        if (auto* widget = previewDialog->findChild<QPrintPreviewWidget*>())
            zoomMode = widget->zoomMode();
        // The same drawing, onto a PDF file instead of the screen.
        QPrinter sheets(QPrinter::HighResolution);
        sheets.setPageLayout(previewDialog->printer()->pageLayout());
        sheets.setOutputFormat(QPrinter::PdfFormat);
        sheets.setOutputFileName(pdf);
        emit previewDialog->paintRequested(&sheets);
        previewDialog->reject();
        return false;
    });
    m_view->Post([view = m_view.get()] { view->OnCommand(ID_FILE_PREVIEW_PACKET); });
    QVERIFY(waitUntil([&] { return m_view->IsIdle(); }));
    QCOMPARE(zoomMode, int(QPrintPreviewWidget::FitInView));

    QPdfDocument document;
    QCOMPARE(document.load(pdf), QPdfDocument::Error::None);
    QVERIFY(document.pageCount() > 1);
    // The engine's own pages, with their text, not pictures of them.
    QVERIFY(EngineTest::pdfText(pdf).contains(u"Patient: TEST, Patient"_s));
    // The leftmost and topmost ink on each sheet, at 36 dots per inch.
    const auto inkCorner = [&](int page) {
        QImage image(306, 396, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter(&image).drawImage(0, 0, document.render(page, image.size()));
        QPoint corner(image.width(), image.height());
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y).lightness() < 128)
                    corner = QPoint(std::min(corner.x(), x), std::min(corner.y(), y));
            }
        }
        return corner;
    };
    const QPoint first = inkCorner(0);
    // Inside the half-inch margins, not drawn twice over them.
    QVERIFY2(first.x() >= 16 && first.x() <= 20 && first.y() >= 16 && first.y() <= 20,
             qPrintable(u"%1,%2"_s.arg(first.x()).arg(first.y())));
    for (int page = 1; page < document.pageCount(); ++page)
        QCOMPARE(inkCorner(page).x(), first.x());
}

void TestPrint::previewDrawsPagesInSight_data()
{
    QTest::addColumn<int>("page"); // from the first, or from the last when negative
    QTest::addColumn<double>("zoom"); // 0: the whole page, as the preview opens
    QTest::addColumn<bool>("allMade"); // false: as the preview opens, on the first sheet alone

    QTest::newRow("first page, as the preview opens") << 0 << 0.0 << false;
    QTest::newRow("last page, whole") << -1 << 0.0 << true;
    QTest::newRow("first page, zoomed far in") << 0 << 4.0 << true;
}

// The preview draws each page where it is in sight, at the size shown: what the view
// shows of a page is that page of the printed PDF, not a neighbour, not blank.
void TestPrint::previewDrawsPagesInSight()
{
    QFETCH(int, page);
    QFETCH(double, zoom);
    QFETCH(bool, allMade);
    QVERIFY(loadUrl(QUrl::fromLocalFile(QStringLiteral(KESTROVA_BUILD_DIR) + u"/html/kestrova.html"_s)));
    QVERIFY(m_view->ExecuteScript(u"fillTestData(); preparePrintPacket();"_s));
    const QString pdf = m_dir.filePath(u"in-sight.pdf"_s);
    QVERIFY(m_view->host()->printToPdf(pdf));
    QPdfDocument document;
    QCOMPARE(document.load(pdf), QPdfDocument::Error::None);
    QVERIFY(document.pageCount() > 2);
    const int index = page < 0 ? document.pageCount() + page : page;

    QImage shown;
    QRect sheet; // the page's place in the view
    Prompts::setDialogHandler([&](QDialog& dialog) {
        auto* previewDialog = qobject_cast<QPrintPreviewDialog*>(&dialog);
        auto* widget = dialog.findChild<QPrintPreviewWidget*>();
        auto* view = widget ? widget->findChild<QGraphicsView*>() : nullptr;
        if (!previewDialog || !view)
            return false;
        previewDialog->show();
        const auto sheets = [&] {
            QList<QGraphicsItem*> pages;
            for (QGraphicsItem* item : view->scene()->items(Qt::AscendingOrder)) {
                if (!item->parentItem())
                    pages.append(item);
            }
            return pages;
        };
        // A long job opens on its first sheet, at once; the others follow once made.
        if (allMade)
            waitUntil([&] { return sheets().size() == document.pageCount(); });
        if (sheets().size() != (allMade ? document.pageCount() : 1))
            return false;
        const QList<QGraphicsItem*> pages = sheets();
        if (zoom > 0)
            widget->setZoomFactor(zoom);
        widget->setCurrentPage(index + 1);
        const QPageLayout layout = previewDialog->printer()->pageLayout();
        const QRectF paper(QPointF(), layout.fullRectPixels(previewDialog->printer()->resolution()).size());
        sheet = view->mapFromScene(pages.at(index)->mapToScene(paper)).boundingRect();
        shown = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return false;
    });
    m_view->Post([view = m_view.get()] { view->OnCommand(ID_FILE_PREVIEW_PACKET); });
    QVERIFY(waitUntil([&] { return m_view->IsIdle(); }));
    QVERIFY(!shown.isNull());
    const QRect inSight = sheet & shown.rect();
    QVERIFY2(inSight.width() > 100 && inSight.height() > 100, qPrintable(u"%1x%2"_s.arg(inSight.width()).arg(inSight.height())));

    // How far the view is from a page of the PDF drawn at the same size (or from an
    // empty sheet, for -1), where the view shows it: the mean difference of grey, 0 to
    // 255, both seen as if the page were 120 pixels wide, so that a pixel's shift in
    // placing the page does not count.
    const QSize coarse = (QSizeF(inSight.size()) * (120.0 / sheet.width())).toSize();
    const QImage seen = shown.copy(inSight).scaled(coarse, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const auto distance = [&](int other) {
        QImage drawn(sheet.size(), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        if (other >= 0)
            QPainter(&drawn).drawImage(0, 0, document.render(other, sheet.size()));
        const QImage expected = drawn.copy(inSight.translated(-sheet.topLeft()))
                                    .scaled(coarse, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        double sum = 0;
        for (int y = 0; y < coarse.height(); ++y) {
            for (int x = 0; x < coarse.width(); ++x)
                sum += std::abs(qGray(seen.pixel(x, y)) - qGray(expected.pixel(x, y)));
        }
        return sum / (double(coarse.width()) * coarse.height());
    };
    const double own = distance(index);
    const double neighbour = distance(index == 0 ? 1 : index - 1);
    const double empty = distance(-1);
    QVERIFY2(own * 3 < neighbour && own * 3 < empty,
             qPrintable(u"%1 against %2 and %3"_s.arg(own).arg(neighbour).arg(empty)));
}

void TestPrint::printsToQueue_data()
{
    QTest::addColumn<QString>("setUp"); // run in the forms page before printing
    QTest::addColumn<int>("commandId"); // 0: the page's "Print for..." dialog prints; -1: the preview's Print
    QTest::addColumn<int>("copies");
    QTest::addColumn<QStringList>("present"); // text on every copy

    const QString everyForm = u"fillTestData(); Kestrova.forms.list().forEach(function (d) {"
                              " var c = document.getElementById('include-' + d.id); if (!c.checked) c.click(); });"_s;
    QTest::newRow("current form") << u"fillTestData();"_s << int(ID_FILE_PRINT) << 1
                                  << QStringList{u"Patient: TEST, Patient"_s};
    QTest::newRow("packet of every form") << everyForm << int(ID_FILE_PRINT_PACKET) << 1
                                          << QStringList{u"Patient: TEST, Patient"_s, u"OSHA Form 301"_s, u"CA-20"_s,
                                                         u"MCSA-5876"_s};
    QTest::newRow("two copies of the DOT packet") << u"fillTestData();"_s << int(ID_FILE_PRINT_PACKET) << 2
                                                  << QStringList{u"Patient: TEST, Patient"_s, u"MCSA-5876"_s};
    QTest::newRow("employer copy") << everyForm + u" document.getElementById('printFor').click();"
                                                  " document.getElementById('recipientDialog')"
                                                  ".querySelector('[data-command=\"print-packet\"]').click();"_s
                                   << 0 << 1 << QStringList{u"Work Status"_s, u"OSHA Form 301"_s};
    QTest::newRow("the preview's Print") << everyForm << -1 << 2 << QStringList{u"Patient: TEST, Patient"_s, u"CA-20"_s};
}

// Paper goes to the print server as the engine's own PDF: the job that arrives has
// every page of every copy, text that can be found, and the size of text, not of
// pictures of it.
void TestPrint::printsToQueue()
{
    if (m_printServer.isEmpty())
        QSKIP(qPrintable(u"no print server of the tests' own: "_s + m_serverError));
    QFETCH(QString, setUp);
    QFETCH(int, commandId);
    QFETCH(int, copies);
    QFETCH(QStringList, present);
    QVERIFY(loadUrl(QUrl::fromLocalFile(QStringLiteral(KESTROVA_BUILD_DIR) + u"/html/kestrova.html"_s)));
    QFile::remove(arrivedFile());
    QVERIFY(m_view->ExecuteScript(setUp));
    if (commandId >= 0) {
        QStringList dialogs;
        answerPrintDialogWithQueue(m_queue, copies, &dialogs);
        if (commandId)
            m_view->Post([view = m_view.get(), commandId] { view->OnCommand(commandId); });
        QVERIFY(waitUntil([&] { return !dialogs.isEmpty() && m_view->IsIdle(); }));
        QCOMPARE(dialogs, QStringList{u"QPrintDialog"_s});
    } else {
        // The preview's Print button: its own print dialog chose the queue, then the
        // preview paints onto that printer.
        Prompts::setDialogHandler([&](QDialog& dialog) {
            auto* previewDialog = qobject_cast<QPrintPreviewDialog*>(&dialog);
            if (!previewDialog)
                return false;
            previewDialog->show();
            QPrinter* printer = previewDialog->printer();
            printer->setOutputFormat(QPrinter::NativeFormat);
            printer->setPrinterName(m_queue);
            printer->setCopyCount(copies);
            printer->setCollateCopies(true);
            emit previewDialog->paintRequested(printer);
            previewDialog->reject();
            return false;
        });
        m_view->Post([view = m_view.get()] { view->OnCommand(ID_FILE_PREVIEW_PACKET); });
        QVERIFY(waitUntil([&] { return m_view->IsIdle(); }));
    }
    QVERIFY2(Prompts::shownMessages().isEmpty(), qPrintable(EngineTest::messageTexts().join(u'\n')));

    // The job is done once the server holds no job of the queue and the file is there.
    const QString arrived = arrivedFile();
    QVERIFY(waitUntil([&] {
        return QFile::exists(arrived) && printServerTool(u"lpstat"_s, {u"-o"_s, m_queue}).trimmed().isEmpty()
               && !pdfInfo(arrived, u"Pages"_s).isEmpty();
    }));
    const QString keep = qEnvironmentVariable("KESTROVA_PRINT_DIR");
    if (!keep.isEmpty())
        QFile::copy(arrived, keep + u"/queue-"_s + QString::fromLatin1(QTest::currentDataTag()) + u".pdf"_s);

    // The same job as a PDF file, to count its pages: the page keeps its print layout.
    const QString reference = m_dir.filePath(u"reference.pdf"_s);
    QVERIFY(m_view->host()->printToPdf(reference));
    const int pages = pdfInfo(reference, u"Pages"_s).toInt();
    QVERIFY(pages > 0);
    QCOMPARE(pdfInfo(arrived, u"Pages"_s).toInt(), pages * copies);
    for (int copy = 0; copy < copies; ++copy) {
        QString text;
        for (int page = 1; page <= pages; ++page)
            text += EngineTest::pdfText(arrived, copy * pages + page);
        for (const QString& expected : present)
            QVERIFY2(text.contains(expected), qPrintable(u"copy %1 lacks %2"_s.arg(copy + 1).arg(expected)));
    }
    // Pictures of these pages at the printer's resolution take megabytes a page.
    const qint64 size = QFileInfo(arrived).size();
    QVERIFY2(size < copies * 1024 * 1024, qPrintable(QString::number(size)));
}

// A paused queue would hold the job without a word: the user is told, in the server's
// words, and nothing waits in the queue.
void TestPrint::pausedQueueSaysSo()
{
    if (m_printServer.isEmpty())
        QSKIP(qPrintable(u"no print server of the tests' own: "_s + m_serverError));
    QVERIFY(loadView(u"page.html"_s));
    printServerTool(u"cupsdisable"_s, {u"-r"_s, u"Tray 2 is jammed"_s, m_queue});
    const auto enable = qScopeGuard([&] { printServerTool(u"cupsenable"_s, {m_queue}); });
    QVERIFY(waitUntil([&] { return printServerTool(u"lpstat"_s, {u"-p"_s, m_queue}).contains(u"disabled"_s); }));
    QFile::remove(arrivedFile());
    answerPrintDialogWithQueue(m_queue, 1);
    m_view->Post([view = m_view.get()] { view->OnCommand(ID_FILE_PRINT); });
    QVERIFY(waitUntil([&] { return m_view->IsIdle() && !Prompts::shownMessages().isEmpty(); }));
    const QStringList messages = EngineTest::messageTexts();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(u"paused"_s) && messages.first().contains(m_queue)
                 && messages.first().contains(u"Tray 2 is jammed"_s),
             qPrintable(messages.first()));
    QVERIFY(printServerTool(u"lpstat"_s, {u"-o"_s, m_queue}).trimmed().isEmpty());
    QVERIFY(!QFile::exists(arrivedFile()));
}

void TestPrint::previewCounter_data()
{
    QTest::addColumn<double>("zoom"); // 0: as the preview opens
    QTest::addColumn<int>("page"); // gone to before the zoom

    QTest::newRow("whole pages") << 0.0 << 1;
    QTest::newRow("zoomed far in on the third page") << 4.0 << 3;
    QTest::newRow("zoomed far out") << 0.1 << 1;
}

// The preview's counter says how many pages there are only once it knows: "1 / …" with
// a note while the rest of the packet is made, then "1 / N". A zoom leaves the counter
// and the paging buttons working.
void TestPrint::previewCounter()
{
    QFETCH(double, zoom);
    QFETCH(int, page);
    QVERIFY(loadUrl(QUrl::fromLocalFile(QStringLiteral(KESTROVA_BUILD_DIR) + u"/html/kestrova.html"_s)));
    QVERIFY(m_view->ExecuteScript(u"fillTestData(); preparePrintPacket();"_s));
    const QString pdf = m_dir.filePath(u"counter.pdf"_s);
    QVERIFY(m_view->host()->printToPdf(pdf));
    const int pages = pdfInfo(pdf, u"Pages"_s).toInt();
    QVERIFY(pages > 3);

    QString opening;
    QString whole;
    QStringList afterZoom;
    QStringList afterNext;
    Prompts::setDialogHandler([&](QDialog& dialog) {
        auto* previewDialog = qobject_cast<QPrintPreviewDialog*>(&dialog);
        auto* widget = dialog.findChild<QPrintPreviewWidget*>();
        QAction* next = nullptr;
        for (QAction* action : dialog.findChildren<QAction*>()) {
            if (action->text() == u"Next page"_s)
                next = action;
        }
        if (!previewDialog || !widget || !next)
            return false;
        const auto shown = [&] {
            QString count;
            for (QLabel* label : dialog.findChildren<QLabel*>()) {
                if (label->text().startsWith(u"/ "_s))
                    count = label->text();
            }
            QString edit;
            for (QLineEdit* line : dialog.findChildren<QLineEdit*>())
                edit = line->text();
            return QStringList{QString::number(widget->currentPage()), edit + u' ' + count};
        };
        previewDialog->show();
        opening = shown().at(1);
        waitUntil([&] { return widget->pageCount() == pages; });
        whole = shown().at(1);
        // The page in sight may change with the zoom; the counter follows it.
        const auto settled = [&] {
            const QStringList now = shown();
            return now.at(1) == u"%1 / %2"_s.arg(now.at(0)).arg(pages);
        };
        for (int turn = 1; turn < page; ++turn) {
            next->trigger();
            waitUntil(settled);
        }
        if (zoom > 0)
            widget->setZoomFactor(zoom);
        waitUntil(settled);
        afterZoom = shown();
        const QString keep = qEnvironmentVariable("KESTROVA_PRINT_DIR");
        if (!keep.isEmpty())
            dialog.grab().save(keep + u"/preview-"_s + QString::fromLatin1(QTest::currentDataTag()) + u".png"_s);
        next->trigger();
        waitUntil(settled);
        afterNext = shown();
        previewDialog->reject();
        return false;
    });
    m_view->Post([view = m_view.get()] { view->OnCommand(ID_FILE_PREVIEW_PACKET); });
    QVERIFY(waitUntil([&] { return m_view->IsIdle(); }));
    QCOMPARE(opening, u"1 / \u2026  More pages are coming\u2026"_s);
    QCOMPARE(whole, u"1 / %1"_s.arg(pages));
    const int current = afterZoom.at(0).toInt();
    QVERIFY2(current >= 1 && current <= pages, qPrintable(afterZoom.join(u", "_s)));
    QCOMPARE(afterZoom.at(1), u"%1 / %2"_s.arg(current).arg(pages));
    const int nextPage = std::min(current + 1, pages);
    QCOMPARE(afterNext, (QStringList{QString::number(nextPage), u"%1 / %2"_s.arg(nextPage).arg(pages)}));
}

void TestPrint::noReentry()
{
    QVERIFY(loadView(u"page.html"_s));
    int dialogs = 0;
    Prompts::setDialogHandler([&](QDialog&) {
        ++dialogs;
        // Another print while this one is open is refused, prepare call and all.
        m_view->PrintJob(false, false);
        m_view->PrintJob(true, true);
        m_view->host()->print();
        m_view->host()->preview();
        return false;
    });
    m_view->Post([view = m_view.get()] { view->OnCommand(ID_FILE_PRINT); });
    QVERIFY(waitUntil([&] { return m_view->IsIdle(); }));
    QCOMPARE(dialogs, 1);
    QCOMPARE(pageCalls(), u"preparePrintCurrent"_s);

    // Once it is closed, printing works again and prepares again.
    m_view->Post([view = m_view.get()] { view->OnCommand(ID_FILE_PRINT); });
    QVERIFY(waitUntil([&] { return m_view->IsIdle(); }));
    QCOMPARE(dialogs, 2);
    QCOMPARE(pageCalls(), u"preparePrintCurrent preparePrintCurrent"_s);
}

void TestPrint::printWithoutPage()
{
    const QString pdf = m_dir.filePath(u"nothing.pdf"_s);
    Prompts::setDialogHandler([&](QDialog& dialog) {
        if (auto* printDialog = qobject_cast<QPrintDialog*>(&dialog)) {
            printDialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            printDialog->printer()->setOutputFileName(pdf);
            return true;
        }
        if (auto* previewDialog = qobject_cast<QPrintPreviewDialog*>(&dialog))
            previewDialog->show();
        return false;
    });
    m_view->OnCommand(ID_FILE_PRINT);
    m_view->OnCommand(ID_FILE_PRINT_PREVIEW);
    QVERIFY(waitUntil([&] { return m_view->IsIdle(); }));
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(!m_view->host()->isPrinting());
}

void TestPrint::aboutText()
{
    QCOMPARE(VersionText(), u"2.02"_s);
    QString text = AboutText();
    QVERIFY(!text.endsWith(u'\n'));
    text.remove(u'\r');
    const QStringList lines = text.split(u'\n');
    QCOMPARE(lines.size(), 10);
    QCOMPARE(lines.at(0), u"Kestrova"_s);
    QCOMPARE(lines.at(1), u"Software Version 2.02"_s);
    QVERIFY(lines.at(2).isEmpty());
    QCOMPARE(lines.at(3), u"Quorvane"_s);
    QVERIFY(!lines.at(4).isEmpty());
    QVERIFY(!lines.at(5).isEmpty());
    QVERIFY(lines.at(6).isEmpty());
    QVERIFY(!lines.at(7).isEmpty());
    QCOMPARE(lines.at(8), u"Includes DOT/FMCSA, OSHA, FMLA, OWCP/FECA and clinic occupational-health forms."_s);
    QCOMPARE(lines.at(9), u"Patient data stays on this computer or a location selected by the user."_s);
}

void TestPrint::aboutBox()
{
    // From the menu and from the page: the same box, also without a page.
    m_view->Post([view = m_view.get()] { view->OnCommand(ID_HELP_ABOUT); });
    m_view->Post([view = m_view.get()] { view->HandlePageCommand(u"ABOUT"_s); });
    QVERIFY(waitUntil([&] { return m_view->IsIdle(); }));
    const auto messages = Prompts::shownMessages();
    QCOMPARE(messages.size(), 2);
    for (const Prompts::ShownMessage& message : messages) {
        QCOMPARE(message.caption, u"About Kestrova"_s);
        QCOMPARE(message.icon, Prompts::Icon::Information);
        QCOMPARE(message.text, AboutText());
    }
}

void TestPrint::versionOption()
{
    const QString program = QStringLiteral(KESTROVA_BUILD_DIR) + u"/kestrova"_s;
    if (!QFileInfo(program).isExecutable())
        QSKIP("the kestrova program is not built");
    QProcess process;
    process.start(program, {u"--version"_s});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).trimmed(), u"Kestrova "_s + VersionText());
}

int main(int argc, char** argv)
{
    return EngineTest::run<TestPrint>(argc, argv);
}

#include "tst_print.moc"
