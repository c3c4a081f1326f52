// Preview Complete Packet on the test-data record with every form in the packet: the
// time from the command to the first page of the preview on screen (print in the
// preview as painted), to every page in the preview, and the CPU time of the whole
// process tree over it. Each round starts after five idle seconds, as a user's command
// would. The machine may be shared: compare the CPU time too.
//
//   QT_QPA_PLATFORM=offscreen ./bench_preview [rounds]
#include "bench/BenchPage.h"
#include "bench/ProcessStats.h"
#include "host/Prompts.h"
#include "view/CKestrovaView.h"
#include "view/CommandIds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGraphicsView>
#include <QImage>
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
        while (limit.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (preview->pageCount() > 0 && hasPrint(sheets->viewport()->grab().toImage()))
                break;
        }
        seconds = double(clock.nsecsElapsed()) / 1e9;
        // A long job opens on its first sheet; the rest follow once made.
        while (limit.elapsed() < 120000 && preview->pageCount() < 2)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        allSeconds = double(clock.nsecsElapsed()) / 1e9;
        cpu = ProcessStats::treeCpuSeconds(getpid()) - cpuBefore;
        pages = preview->pageCount();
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
    return 0;
}
