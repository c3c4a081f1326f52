// What the idle form costs while the program checks every few seconds that its renderer
// still answers: CPU time of this process and of the renderer over a minute of idling,
// and the round trip of one script call as small as the check's.
//
//   QT_QPA_PLATFORM=offscreen ./bench_heartbeat [seconds]
#include "bench/BenchPage.h"
#include "bench/ProcessStats.h"
#include "host/WebHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QUrl>

#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// User and system CPU time of a process so far, in milliseconds.
double cpuMs(qint64 pid)
{
    const double seconds = ProcessStats::cpuSeconds(pid);
    return seconds < 0 ? -1 : seconds * 1000.0;
}

void idle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    BenchPage::prepareEngine();
    QApplication app(argc, argv);
    const int idleSeconds = argc > 1 ? std::max(5, atoi(argv[1])) : 60;

    WebHost host;
    BenchPage::loadFormsPage(host);
    idle(3000); // let the page settle
    const qint64 renderer = host.rendererPid();
    if (renderer <= 0) {
        std::fprintf(stderr, "the forms page did not load\n");
        return 1;
    }

    const double selfBefore = cpuMs(getpid());
    const double rendererBefore = cpuMs(renderer);
    idle(idleSeconds * 1000);
    const double self = cpuMs(getpid()) - selfBefore;
    const double rendererCpu = cpuMs(renderer) - rendererBefore;
    std::printf("idle %d s: program %.0f ms CPU, renderer %.0f ms CPU (%.1f and %.1f ms a minute)\n", idleSeconds,
                self, rendererCpu, self * 60 / idleSeconds, rendererCpu * 60 / idleSeconds);

    constexpr int calls = 200;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < calls; ++i)
        host.runScript(u"0"_s);
    std::printf("one small script call: %.2f ms round trip (mean of %d)\n",
                double(timer.nsecsElapsed()) / 1e6 / calls, calls);
    return 0;
}
