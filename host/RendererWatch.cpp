#include "host/RendererWatch.h"

#include "host/HostTexts.h"
#include "host/Prompts.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <sys/types.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// How long input may be held back before the form shows that it is busy.
constexpr int kBusyAfterMs = 1500;
// The idle form is asked for a sign of life this often, and counts as silent when a
// question goes unanswered this long.
constexpr int kHeartbeatMs = 2000;
constexpr int kSilentAfterMs = 6000;
constexpr int kMaxRestartsPerMinute = 3;

} // namespace

RendererWatch::RendererWatch(QWidget* view, QWebEnginePage* page, QObject* parent)
    : QObject(parent), m_view(view), m_page(page)
{
    m_clock.start();
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    onRendererTerminated();
            });
    connect(&m_heartbeat, &QTimer::timeout, this, &RendererWatch::beat);
    m_heartbeat.start(kHeartbeatMs);
}

RendererWatch::~RendererWatch()
{
    m_heartbeat.stop();
    hideBusy();
}

bool RendererWatch::rendererAlive() const
{
    return m_rendererAlive;
}

void RendererWatch::rendererStarting()
{
    m_rendererAlive = true;
}

bool RendererWatch::isWaiting() const
{
    return m_waitDepth > 0;
}

// Input waits only a moment without a word: then the form shows it is busy, and after
// a longer wait the user chooses between waiting on and reloading. A page that is only
// slow is never stopped unasked.
void RendererWatch::waitPatiently(QEventLoop& loop, const bool& done, int askAfterMs)
{
    ++m_waitDepth;
    QElapsedTimer waited;
    waited.start();
    qint64 askAt = askAfterMs;
    QTimer step;
    step.setSingleShot(true);
    connect(&step, &QTimer::timeout, &loop, &QEventLoop::quit);
    auto terminated = connect(m_page, &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit);
    while (!done && m_rendererAlive) {
        const qint64 now = waited.elapsed();
        if (now >= askAt) {
            if (askToReload(now)) {
                killRenderer();
                break;
            }
            askAt = waited.elapsed() + askAfterMs;
            continue;
        }
        if (now >= kBusyAfterMs)
            showBusy(HostTexts::formBusy());
        step.start(int((now < kBusyAfterMs ? std::min<qint64>(kBusyAfterMs, askAt) : askAt) - now));
        // A loop that will not run (the application is on its way out) would spin here.
        if (loop.exec(QEventLoop::ExcludeUserInputEvents) < 0)
            break;
    }
    disconnect(terminated);
    endWait();
}

void RendererWatch::beginWait(const QString& busyText)
{
    ++m_waitDepth;
    showBusy(busyText);
}

void RendererWatch::endWait()
{
    if (--m_waitDepth == 0) {
        hideBusy();
        emit waitsEnded();
    }
}

bool RendererWatch::askToReload(qint64 silentMs)
{
    m_asking = true;
    const int answer = Prompts::askUntilSettled(Prompts::Icon::Warning, HostTexts::appName(),
                                                HostTexts::formSilent().arg(silentMs / 1000),
                                                HostTexts::formSilentButtons(), KeepWaiting);
    m_asking = false;
    return answer == ReloadForm;
}

void RendererWatch::answered()
{
    m_pingSentAt = -1;
    if (m_asking)
        Prompts::closeQuestion();
}

void RendererWatch::showBusy(const QString& text)
{
    if (!m_view)
        return;
    if (!m_busyNote) {
        m_busyNote = new QLabel(m_view);
        m_busyNote->setStyleSheet(u"QLabel{background:#fff4c2;color:#222;border:1px solid #b89b2e;"
                                  "border-radius:4px;padding:8px 14px;font-weight:bold;}"_s);
    }
    m_busyNote->setText(text);
    m_busyNote->adjustSize();
    m_busyNote->move((m_view->width() - m_busyNote->width()) / 2, 12);
    m_busyNote->show();
    m_busyNote->raise();
    if (!m_busyShown)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    m_busyShown = true;
}

void RendererWatch::repaintBusy()
{
    if (m_busyNote)
        m_busyNote->repaint();
}

void RendererWatch::hideBusy()
{
    if (!m_busyShown)
        return;
    m_busyShown = false;
    if (m_busyNote)
        m_busyNote->hide();
    QApplication::restoreOverrideCursor();
}

// A renderer that stops while the form sits idle would otherwise go unnoticed until
// the next command froze on it. One tiny script every few seconds costs nothing
// measurable; in the page's own world it is cheaper than in the program's.
void RendererWatch::beat()
{
    if (m_waitDepth > 0 || !pageIdle || !pageIdle()) {
        m_pingSentAt = -1;
        return;
    }
    const qint64 now = m_clock.elapsed();
    if (m_pingSentAt < 0) {
        m_pingSentAt = now;
        QPointer<RendererWatch> watch = this;
        m_page->runJavaScript(u"0"_s, QWebEngineScript::MainWorld, [watch](const QVariant&) {
            if (watch)
                watch->answered();
        });
        return;
    }
    if (now - m_pingSentAt < kSilentAfterMs)
        return;
    // Held as a wait, so no command starts on the silent form while the user decides.
    beginWait(HostTexts::formNotResponding());
    const bool reload = askToReload(now - m_pingSentAt);
    endWait();
    m_pingSentAt = -1;
    if (reload && m_rendererAlive)
        killRenderer();
}

void RendererWatch::killRenderer()
{
    const qint64 pid = m_page->renderProcessPid();
    if (pid <= 0)
        return;
    // Calls made before the engine reports the end fail at once instead of waiting.
    m_rendererAlive = false;
#ifdef Q_OS_WIN
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid))) {
        TerminateProcess(process, 1);
        CloseHandle(process);
    }
#else
    ::kill(pid_t(pid), SIGKILL);
#endif
}

qint64 RendererWatch::rendererPid() const
{
    return m_page->renderProcessPid();
}

void RendererWatch::onRendererTerminated()
{
    m_rendererAlive = false;
    m_pingSentAt = -1;
    const qint64 now = m_clock.elapsed();
    m_restartTimes.append(now);
    while (!m_restartTimes.isEmpty() && now - m_restartTimes.constFirst() > 60000)
        m_restartTimes.removeFirst();
    if (m_restartTimes.size() > kMaxRestartsPerMinute) {
        // Crashing over and over: stay blank rather than loop, and say so.
        QTimer::singleShot(0, this, &RendererWatch::rendererGaveUp);
        return;
    }
    reloadAfterCrash();
}

void RendererWatch::reloadAfterCrash()
{
    // The engine must be done with an interrupted print before the page loads again.
    const bool printRunning = printing && printing();
    QTimer::singleShot(printRunning ? 100 : 0, this, [this] {
        if (printing && printing()) {
            reloadAfterCrash();
            return;
        }
        if (reloadPage && reloadPage())
            emit rendererRestarted();
    });
}
