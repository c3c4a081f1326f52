// What the idle form costs while the program checks every few seconds that its renderer
// still answers: CPU time of this process and of the renderer over a minute of idling,
// the round trip of one script call as small as the check's, and how long a renderer
// stopped while the form sits idle goes unnoticed.
//
//   QT_QPA_PLATFORM=offscreen ./bench_heartbeat [seconds]
#include "bench/BenchPage.h"
#include "bench/ProcessStats.h"
#include "host/Prompts.h"
#include "host/WebHost.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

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

    // The renderer stopped at a random moment of the heartbeat's cycle: the time until
    // the user is asked about the silent form. Going on again answers the question.
    Prompts::setTestMode(true);
    std::vector<double> noticed;
    QElapsedTimer stopped;
    Prompts::setQuestionHandler([&](const QString&) {
        noticed.push_back(double(stopped.elapsed()) / 1000.0);
        ::kill(pid_t(host.rendererPid()), SIGCONT);
        return int(WebHost::KeepWaiting);
    });
    constexpr int stops = 8;
    for (int i = 0; i < stops; ++i) {
        idle(300 + 250 * i); // a different moment of the 2 s cycle each time
        const size_t before = noticed.size();
        stopped.start();
        ::kill(pid_t(host.rendererPid()), SIGSTOP);
        QEventLoop waiting;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &waiting, [&] {
            if (noticed.size() > before || stopped.elapsed() > 60000)
                waiting.quit();
        });
        poll.start(20);
        waiting.exec();
        if (noticed.size() == before) {
            ::kill(pid_t(host.rendererPid()), SIGCONT);
            std::printf("stopped renderer not noticed within 60 s\n");
            return 1;
        }
        host.runScript(u"0"_s); // the page answers again before the next stop
    }
    std::sort(noticed.begin(), noticed.end());
    std::printf("stopped renderer noticed after %.1f s median, %.1f s at most (%d stops)\n",
                noticed[noticed.size() / 2], noticed.back(), stops);
    return 0;
}
