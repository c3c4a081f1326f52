// Preview Complete Packet on the test-data record with every form in the packet: the
// time from the command to the first page of the preview on screen (print in the
// preview as painted), to every page in the preview, and the CPU time of the whole
// process tree over it. Each round starts after five idle seconds, as a user's command
// would. The machine may be shared: compare the CPU time too.
//
// Then the preview of a due list of 2,002 rows, which is measured and printed whole
// before the preview opens. With KESTROVA_SCREENSHOT_DIR set, the packet's preview
// zoomed in and the list's first sheet are saved there as pictures.
//
//   QT_QPA_PLATFORM=offscreen ./bench_preview [rounds]
#include "bench/BenchPage.h"
#include "bench/ProcessStats.h"
#include "host/Prompts.h"
#include "view/CKestrovaView.h"
#include "view/CommandIds.h"
#include "desk/DueListPrint.h"
#include "host/PagePrinter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGraphicsView>
#include <QImage>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Whether an image holds print: a few hundred dark pixels, where the preview's
// background, sheets and shadows are all light or mid grey.
bool hasPrint(const QImage& image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(line[x]) < 64;
    }
    return dark > 300;
}

// Waits until the preview's view, painted as the screen would show it, holds print.
bool waitForPrint(QPrintPreviewWidget* preview, QGraphicsView* sheets, qint64 limitMs)
{
    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (preview->pageCount() > 0 && hasPrint(sheets->viewport()->grab().toImage()))
            return true;
    }
    return false;
}

void saveShot(QWidget& widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        widget.grab().save(folder + u"/"_s + name);
}

DueListPrint::Content longList(int rows)
{
    DueListPrint::Content list;
    list.title = u"DOT certificates expiring"_s;
    list.about = {u"12/13/2026 to 02/11/2027"_s, u"Printed 12/13/2026"_s};
    list.header = {u"Patient"_s, u"Date of birth"_s, u"Expires"_s, u"Employer"_s, u"Record"_s};
    for (int row = 0; row < rows; ++row) {
        const QString n = QString::number(row + 1);
        list.rows.append({u"Patient "_s + n + (row % 7 == 0 ? u", with a name long enough to wrap in its cell"_s : u""_s),
                          u"01/02/1970"_s, u"01/15/2027"_s, u"Employer "_s + n, u"Patient-"_s + n + u"-2026-01-15.kiv"_s});
        list.overdue.append(row % 5 == 0);
    }
    return list;
}

} // namespace

int main(int argc, char* argv[])
{
    BenchPage::prepareEngine();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    Prompts::setTestMode(true);

    CKestrovaView view;
    QEventLoop loop;
    bool loaded = false;
    QObject::connect(view.host(), &WebHost::documentComplete, &loop, [&] {
        loaded = true;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    view.LoadHtmlInterfaceFrom(QStringLiteral(KESTROVA_BUILD_DIR));
    loop.exec();
    if (!loaded
        || !view.ExecuteScript(u"fillTestData(); Kestrova.forms.list().forEach(function (d) {"
                               " var c = document.getElementById('include-' + d.id); if (!c.checked) c.click(); });"_s)) {
        std::fprintf(stderr, "the page did not load\n");
        return 1;
    }
    view.host()->setScriptTimeout(600000);

    QElapsedTimer clock;
    double cpuBefore = 0;
    double seconds = -1, allSeconds = -1, cpu = -1;
    int pages = 0;
    Prompts::setDialogHandler([&](QDialog& dialog) {
        auto* preview = dialog.findChild<QPrintPreviewWidget*>();
        auto* sheets = preview ? preview->findChild<QGraphicsView*>() : nullptr;
        if (!qobject_cast<QPrintPreviewDialog*>(&dialog) || !sheets)
            return false;
        // The first page is on screen once the preview's view, painted as the screen
        // would show it, holds the page's print.
        dialog.show();
        QElapsedTimer limit;
        limit.start();
        waitForPrint(preview, sheets, 120000);
        seconds = double(clock.nsecsElapsed()) / 1e9;
        // A long job opens on its first sheet; the rest follow once made.
        while (limit.elapsed() < 120000 && preview->pageCount() < 2)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        allSeconds = double(clock.nsecsElapsed()) / 1e9;
        cpu = ProcessStats::treeCpuSeconds(getpid()) - cpuBefore;
        pages = preview->pageCount();
        if (pages > 1) {
            // Zoomed in as with the dialog's own button.
            for (int step = 0; step < 4; ++step)
                preview->zoomIn(1.25);
            waitForPrint(preview, sheets, 60000);
            saveShot(dialog, u"preview-packet-zoomed.png"_s);
        }
        dialog.hide();
        return false;
    });
    std::printf("%-6s %10s %8s %8s %6s\n", "round", "first s", "all s", "cpu s", "pages");
    for (int round = 0; round < rounds; ++round) {
        // The user looks at the form a moment before giving the command, as the program
        // expects: it gets ready for a print job while idle.
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        seconds = allSeconds = cpu = -1;
        cpuBefore = ProcessStats::treeCpuSeconds(getpid());
        clock.start();
        view.OnCommand(ID_FILE_PREVIEW_PACKET);
        std::printf("%-6d %10.3f %8.3f %8.2f %6d\n", round + 1, seconds, allSeconds, cpu, pages);
        std::fflush(stdout);
    }

    const DueListPrint::Content list = longList(2002);
    Prompts::setDialogHandler([&](QDialog& dialog) {
        auto* preview = dialog.findChild<QPrintPreviewWidget*>();
        auto* sheets = preview ? preview->findChild<QGraphicsView*>() : nullptr;
        if (!qobject_cast<QPrintPreviewDialog*>(&dialog) || !sheets)
            return false;
        dialog.show();
        waitForPrint(preview, sheets, 120000);
        seconds = double(clock.nsecsElapsed()) / 1e9;
        pages = preview->pageCount();
        saveShot(dialog, u"preview-due-list.png"_s);
        dialog.hide();
        return false;
    });
    std::printf("\ndue list of %lld rows\n%-6s %10s %6s\n", qlonglong(list.rows.size()), "round", "first s", "pages");
    for (int round = 0; round < rounds; ++round) {
        seconds = -1;
        pages = 0;
        clock.start();
        view.host()->printer().previewDocument([&](const QPageLayout& layout, const PagePrinter::Measure& measure) {
            return DueListPrint::html(list, layout.paintRect(QPageLayout::Point).size() * (96.0 / 72.0), measure);
        });
        std::printf("%-6d %10.3f %6d\n", round + 1, seconds, pages);
        std::fflush(stdout);
    }
    return 0;
}
