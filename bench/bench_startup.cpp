// Start-up of Kestrova against the engine's floor: a bare QWebEngineView, built into
// this program (run as "bench_startup --floor"), that loads the same forms page and
// calls back to the program once. Both run in turns, in pairs, under the same X server
// (run this under xvfb-run), with clinic defaults in a scratch data folder.
//
// Measured from the moment this program starts the process: wall time until Kestrova
// has applied the clinic defaults (the floor: until its first script call returns),
// and at that moment the CPU time of the main process alone (the program's own work and
// the engine's browser side, where the renderer's share cannot hide it) and of the
// whole process tree (browser, GPU, renderer, zygotes). Work a program leaves for just
// after that moment is still its start: both are measured again once settled, when the
// main process has been idle for a second, as a probe from outside would see them.
// Neither program wakes up on a timer while it waits to be told to quit. Pairs alternate which program
// goes first; the pair ratio cancels most of the noise of a machine shared with other
// work. --kestrova runs another build's executable against the same floor.
//
//   xvfb-run -a -s "-screen 0 1600x1000x24" build-test/bench_startup [--pairs N] [--kestrova PATH]

#include "bench/ProcessStats.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWebEngineView>
#include <QWindow>
#include <QScreen>
#include <QSocketNotifier>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---- the floor program -----------------------------------------------------------

int runFloor(int argc, char** argv, qint64 entered)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QString page = QCoreApplication::arguments().value(2);
    qint64 shown = 0, loaded = 0, reported = 0;
    QWebEngineView view;
    struct ExposeWatch : QObject {
        QWidget* widget = nullptr;
        qint64* shown = nullptr;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (!*shown && e->type() == QEvent::Expose && static_cast<QObject*>(widget->windowHandle()) == o && widget->windowHandle()->isExposed())
                *shown = nowNs();
            return false;
        }
    } watch;
    watch.widget = &view;
    watch.shown = &shown;
    app.installEventFilter(&watch);
    // Quits on a line (or the end) of stdin once it has reported, as Kestrova does under
    // the bench: a floor that quit earlier would not have loaded the page.
    QSocketNotifier input(0, QSocketNotifier::Read);
    input.setEnabled(false);
    QObject::connect(&input, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    QObject::connect(&view, &QWebEngineView::loadFinished, &view, [&](bool) {
        if (loaded)
            return;
        loaded = nowNs();
        view.page()->runJavaScript(u"document.readyState"_s, [&](const QVariant&) {
            reported = nowNs();
            std::printf("KESTROVA-MARKS main=%lld shown=%lld loaded=%lld reported=%lld defaults=%lld\n",
                        static_cast<long long>(entered), static_cast<long long>(shown),
                        static_cast<long long>(loaded), static_cast<long long>(reported),
                        static_cast<long long>(reported));
            std::fflush(stdout);
            input.setEnabled(true);
        });
    });
    view.setUrl(QUrl::fromLocalFile(page));
    // Without a window manager "maximised" is only a flag; Kestrova takes the whole
    // screen, so the floor lays out and paints the same area.
    if (QScreen* screen = view.screen())
        view.setGeometry(screen->availableGeometry());
    view.showMaximized();
    return app.exec();
}

// ---- measuring -------------------------------------------------------------------

struct Run {
    bool ok = false;
    double wall = 0, mainCpu = 0, cpu = 0;
    double settledWall = 0, settledMainCpu = 0, settledCpu = 0;
    double main = 0, shown = 0, loaded = 0, reported = 0, defaults = 0;   // seconds from process start
};

// Waits until the main process has used less than two clock ticks in the last second
// (or 20 s have gone), and notes the figures as of the start of that quiet second.
void waitUntilSettled(qint64 pid, qint64 started, Run& run)
{
    struct Sample {
        qint64 at;
        double mainCpu;
    };
    std::vector<Sample> samples;
    const double quiet = 2.0 / double(sysconf(_SC_CLK_TCK));
    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < 20000) {
        const double cpu = ProcessStats::cpuSeconds(pid);
        if (cpu < 0)
            return;
        samples.push_back({nowNs(), cpu});
        auto first = std::find_if(samples.begin(), samples.end(),
                                  [&](const Sample& s) { return samples.back().at - s.at <= 1000000000; });
        if (first != samples.begin() && samples.back().at - (first - 1)->at >= 1000000000
            && cpu - (first - 1)->mainCpu < quiet) {
            run.settledWall = double((first - 1)->at - started) / 1e9;
            run.settledMainCpu = (first - 1)->mainCpu;
            run.settledCpu = ProcessStats::treeCpuSeconds(pid);
            return;
        }
        QThread::msleep(100);
    }
}

Run runOnce(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
{
    Run run;
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    const qint64 started = nowNs();
    process.start(program, arguments);
    QByteArray out;
    QElapsedTimer limit;
    limit.start();
    while (!out.contains('\n') && limit.elapsed() < 120000) {
        if (!process.waitForReadyRead(1000) && process.state() != QProcess::Running)
            break;
        out += process.readAllStandardOutput();
    }
    const qint64 pid = process.processId();
    if (out.contains("KESTROVA-MARKS") && pid > 0) {
        run.mainCpu = ProcessStats::cpuSeconds(pid);
        run.cpu = ProcessStats::treeCpuSeconds(pid);
        std::map<QByteArray, qint64> marks;
        for (const QByteArray& pair : out.trimmed().split(' ')) {
            const qsizetype eq = pair.indexOf('=');
            if (eq > 0)
                marks[pair.left(eq)] = pair.mid(eq + 1).toLongLong();
        }
        auto at = [&](const char* name) { return double(marks[name] - started) / 1e9; };
        run.main = at("main");
        run.shown = at("shown");
        run.loaded = at("loaded");
        run.reported = at("reported");
        run.defaults = at("defaults");
        run.wall = run.defaults;
        run.ok = marks["defaults"] > 0;
        waitUntilSettled(pid, started, run);
        run.ok = run.ok && run.settledMainCpu > 0;
    }
    process.write("q\n");
    process.closeWriteChannel();
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return run;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    const double at = q * double(values.size() - 1);
    const size_t below = size_t(at);
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - double(below));
}

} // namespace

int main(int argc, char** argv)
{
    const qint64 entered = nowNs();
    if (argc >= 3 && qstrcmp(argv[1], "--floor") == 0)
        return runFloor(argc, argv, entered);

    QCoreApplication app(argc, argv);
    int pairs = 10;
    const QStringList args = QCoreApplication::arguments();
    const qsizetype at = args.indexOf(u"--pairs"_s);
    if (at >= 0)
        pairs = std::max(1, args.value(at + 1).toInt());
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "Run under an X server: xvfb-run -a -s \"-screen 0 1600x1000x24\" %s\n", argv[0]);
        return 2;
    }
    const QString build = QStringLiteral(KESTROVA_BUILD_DIR);
    const qsizetype other = args.indexOf(u"--kestrova"_s);
    const QString kestrova = other >= 0 ? args.value(other + 1) : build + u"/kestrova"_s;
    const QString page = build + u"/html/kestrova.html"_s;
    QTemporaryDir data;
    QDir().mkpath(data.path() + u"/Quorvane/Kestrova/Records"_s);
    QFile defaults(data.path() + u"/Quorvane/Kestrova/clinic-defaults.json"_s);
    if (!defaults.open(QIODevice::WriteOnly))
        return 1;
    defaults.write("\xEF\xBB\xBF{\"format\":\"kestrova-defaults\",\"version\":1,"
                   "\"clinic\":{\"name\":\"Harbor Occupational Clinic\",\"phone\":\"555-0100\",\"city\":\"Duluth\"},"
                   "\"provider\":{\"name\":\"DOE, Jane\",\"credential\":\"MD\",\"nrNumber\":\"1234567890\"},"
                   "\"employer\":{}}");
    defaults.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_DATA_HOME"_s, data.path());
    env.insert(u"QT_NO_GLIB"_s, u"1"_s);
    env.insert(u"KESTROVA_STARTUP_MARKS"_s, u"1"_s);
    if (::geteuid() == 0)
        env.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_s, u"1"_s);

    std::vector<Run> ks, fs;
    std::vector<double> wallRatios, mainRatios, cpuRatios, settledMainRatios, settledCpuRatios;
    std::printf("%s\n", qPrintable(kestrova));
    std::printf("pair  kestrova wall/main/tree (s)  floor wall/main/tree (s)  ratio wall   main   tree"
                "   settled main   tree\n");
    for (int i = 0; i < pairs; ++i) {
        Run k, f;
        if (i % 2 == 0) {
            k = runOnce(kestrova, {}, env);
            f = runOnce(QCoreApplication::applicationFilePath(), {u"--floor"_s, page}, env);
        } else {
            f = runOnce(QCoreApplication::applicationFilePath(), {u"--floor"_s, page}, env);
            k = runOnce(kestrova, {}, env);
        }
        if (!k.ok || !f.ok) {
            std::printf("%4d  a run did not finish (kestrova %s, floor %s)\n", i + 1, k.ok ? "ok" : "failed",
                        f.ok ? "ok" : "failed");
            continue;
        }
        ks.push_back(k);
        fs.push_back(f);
        wallRatios.push_back(k.wall / f.wall);
        mainRatios.push_back(k.mainCpu / f.mainCpu);
        cpuRatios.push_back(k.cpu / f.cpu);
        settledMainRatios.push_back(k.settledMainCpu / f.settledMainCpu);
        settledCpuRatios.push_back(k.settledCpu / f.settledCpu);
        std::printf("%4d  %6.3f / %6.3f / %6.3f    %6.3f / %6.3f / %6.3f    %6.3f %6.3f %6.3f   %12.3f %6.3f\n",
                    i + 1, k.wall, k.mainCpu, k.cpu, f.wall, f.mainCpu, f.cpu, wallRatios.back(), mainRatios.back(),
                    cpuRatios.back(), settledMainRatios.back(), settledCpuRatios.back());
        std::fflush(stdout);
    }
    if (ks.empty())
        return 1;
    auto med = [](const std::vector<Run>& runs, double Run::*field) {
        std::vector<double> v;
        for (const Run& r : runs)
            v.push_back(r.*field);
        return median(v);
    };
    std::printf("\n%zu pairs (medians)      wall         main CPU      tree CPU\n", ks.size());
    std::printf("Kestrova               %8.3f s   %8.3f s   %8.3f s\n", med(ks, &Run::wall), med(ks, &Run::mainCpu),
                med(ks, &Run::cpu));
    std::printf("bare QWebEngineView    %8.3f s   %8.3f s   %8.3f s\n", med(fs, &Run::wall), med(fs, &Run::mainCpu),
                med(fs, &Run::cpu));
    std::printf("pair ratio (median)    %8.3f x   %8.3f x   %8.3f x\n", median(wallRatios), median(mainRatios),
                median(cpuRatios));
    std::printf("pair ratio (quartiles) %.3f-%.3f   %.3f-%.3f   %.3f-%.3f   (the spread of a shared machine)\n",
                quantile(wallRatios, 0.25), quantile(wallRatios, 0.75), quantile(mainRatios, 0.25),
                quantile(mainRatios, 0.75), quantile(cpuRatios, 0.25), quantile(cpuRatios, 0.75));
    std::printf("\nsettled (idle for a second)   wall         main CPU      tree CPU\n");
    std::printf("Kestrova               %8.3f s   %8.3f s   %8.3f s\n", med(ks, &Run::settledWall),
                med(ks, &Run::settledMainCpu), med(ks, &Run::settledCpu));
    std::printf("bare QWebEngineView    %8.3f s   %8.3f s   %8.3f s\n", med(fs, &Run::settledWall),
                med(fs, &Run::settledMainCpu), med(fs, &Run::settledCpu));
    std::printf("pair ratio (median)                 %8.3f x   %8.3f x\n", median(settledMainRatios),
                median(settledCpuRatios));
    std::printf("pair ratio (quartiles)              %.3f-%.3f   %.3f-%.3f\n", quantile(settledMainRatios, 0.25),
                quantile(settledMainRatios, 0.75), quantile(settledCpuRatios, 0.25), quantile(settledCpuRatios, 0.75));
    std::printf("\nwhere the start goes (median seconds from process start)   Kestrova   floor\n");
    std::printf("  process started (main entered)                           %7.3f  %7.3f\n", med(ks, &Run::main), med(fs, &Run::main));
    std::printf("  window shown                                             %7.3f  %7.3f\n", med(ks, &Run::shown), med(fs, &Run::shown));
    std::printf("  page loaded                                              %7.3f  %7.3f\n", med(ks, &Run::loaded), med(fs, &Run::loaded));
    std::printf("  document reported (floor: first script call returned)   %7.3f  %7.3f\n", med(ks, &Run::reported), med(fs, &Run::reported));
    std::printf("  clinic defaults applied                                  %7.3f        -\n", med(ks, &Run::defaults));
    return 0;
}
