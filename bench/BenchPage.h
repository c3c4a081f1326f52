// What the benchmarks that run the forms page share: the engine set up as the program
// sets it up, and the page loaded in a host.
#pragma once

#include "host/WebHost.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

namespace BenchPage {

// Call before the QApplication is made.
inline void prepareEngine()
{
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Chromium will not start as root with its sandbox on.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// Loads the forms page the build copied beside the benchmarks; false when it has not
// loaded within a minute.
inline bool loadFormsPage(WebHost& host)
{
    QEventLoop loading;
    bool loaded = false;
    QObject::connect(&host, &WebHost::documentComplete, &loading, [&] {
        loaded = true;
        loading.quit();
    });
    QTimer::singleShot(60000, &loading, &QEventLoop::quit);
    host.navigate(QUrl::fromLocalFile(QStringLiteral(KESTROVA_BUILD_DIR "/html/kestrova.html")));
    loading.exec();
    return loaded;
}

} // namespace BenchPage
