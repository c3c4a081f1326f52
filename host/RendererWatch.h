#pragma once

#include "host/InputHold.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QEventLoop;
class QLabel;
class QWebEnginePage;
class QWidget;

// Keeps an eye on the form's renderer: shows the form busy while input waits on it,
// asks the user whether to keep waiting or reload a form that stays silent, asks the
// idle form for a sign of life, and loads the page again after its renderer is lost.
class RendererWatch : public QObject
{
    Q_OBJECT

public:
    // The buttons of the question about a silent form, in order.
    enum SlowFormAnswer { KeepWaiting = 0, ReloadForm = 1 };

    RendererWatch(QWidget* view, QWebEnginePage* page, QObject* parent = nullptr);
    ~RendererWatch() override;

    // Set by the page's owner. True when the idle page may be asked for a sign of life.
    std::function<bool()> pageIdle;
    // True while a print job runs; the page comes back only after it.
    std::function<bool()> printing;
    // Loads the page again after a crash; false when there was none to load.
    std::function<bool()> reloadPage;

    bool rendererAlive() const;
    // A new page is on its way: calls may wait for it again.
    void rendererStarting();
    void killRenderer();
    qint64 rendererPid() const;

    // True while a synchronous wait (or the question about a silent form) is on the stack.
    bool isWaiting() const;
    // Runs the loop until `done`, the renderer is lost, or the user has the form reloaded;
    // the user is asked after `askAfterMs`.
    void waitPatiently(QEventLoop& loop, const bool& done, int askAfterMs);
    // A wait of the program's own, shown with its text and never asked about.
    void beginWait(const QString& busyText);
    void endWait();
    void showBusy(const QString& text);
    void repaintBusy();
    void hideBusy();
    // The form answered: a question about it has settled by itself.
    void answered();

signals:
    void rendererRestarted();
    void rendererGaveUp();
    void waitsEnded();

private:
    void enterWait();
    bool askToReload(qint64 silentMs);
    void beat();
    void reloadAfterCrash();
    void onRendererTerminated();

    QPointer<QWidget> m_view;
    QWebEnginePage* m_page;
    int m_waitDepth = 0;
    InputHold m_hold;
    bool m_rendererAlive = true;
    bool m_asking = false;
    QPointer<QLabel> m_busyNote;
    bool m_busyShown = false;
    QTimer m_heartbeat;
    qint64 m_pingSentAt = -1; // when the unanswered heartbeat question went out; -1 for none
    QList<qint64> m_restartTimes;
    QElapsedTimer m_clock;
};
