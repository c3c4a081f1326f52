#include "app/StartupMarks.h"

#include "app/CKestrovaApp.h"
#include "app/CMainFrame.h"
#include "view/CKestrovaView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <memory>

namespace StartupMarks {

qint64 now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool wanted()
{
    return qEnvironmentVariableIsSet("KESTROVA_STARTUP_MARKS");
}

namespace {

class Marks : public QObject
{
    Q_OBJECT

public:
    qint64 main = 0, shown = 0, loaded = 0, reported = 0, defaults = 0;
    QWindow* window = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!shown && watched == window && event->type() == QEvent::Expose && window->isExposed())
            shown = now();
        return false;
    }

public slots:
    void onLoaded(bool)
    {
        if (!loaded)
            loaded = now();
    }

public:
    void print()
    {
        std::printf("KESTROVA-MARKS main=%lld shown=%lld loaded=%lld reported=%lld defaults=%lld\n",
                    static_cast<long long>(main), static_cast<long long>(shown), static_cast<long long>(loaded),
                    static_cast<long long>(reported), static_cast<long long>(defaults));
        std::fflush(stdout);
        auto* input = new QSocketNotifier(0, QSocketNotifier::Read, this);
        connect(input, &QSocketNotifier::activated, qApp, &QCoreApplication::quit);
    }
};

} // namespace

void install(CKestrovaApp& app, qint64 mainEntered)
{
    auto* marks = new Marks;
    marks->setParent(app.View());
    marks->main = mainEntered;
    marks->window = app.MainFrame()->windowHandle();
    qApp->installEventFilter(marks);
    // Only host/ knows the engine's classes: the view widget's signal is found by name.
    QObject::connect(app.View()->widget(), SIGNAL(loadFinished(bool)), marks, SLOT(onLoaded(bool)));
    CKestrovaView* view = app.View();
    QObject::connect(view->host(), &WebHost::documentComplete, marks, [marks, view] {
        if (marks->reported)
            return;
        marks->reported = now();
        // The view has queued the silent apply of the defaults; it is done when idle.
        auto* poll = new QTimer(marks);
        QObject::connect(poll, &QTimer::timeout, marks, [marks, view, poll] {
            if (!view->IsIdle())
                return;
            poll->stop();
            marks->defaults = now();
            marks->print();
        });
        poll->start(1);
    });
}

} // namespace StartupMarks

#include "StartupMarks.moc"
