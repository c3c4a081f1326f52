// Unsaved work of a program that went comes back at the next start: the time from the
// page's load (documentComplete) to the restored patient's name being in its field.
// Each run starts a fresh view on a data folder that holds a recovery copy left by a
// gone program: a record with notes of about 200 KB, or a small one. With --process the
// whole program is started instead, and the time is from its report of the page's load
// to its first idle moment after it (its start-up marks), when the work is back.
//   bench_restore [--process] [runs]      (offscreen; QT_QPA_PLATFORM may name another platform)

#include "bench/BenchPage.h"
#include "host/Prompts.h"
#include "host/WebHost.h"
#include "storage/RecoveryStore.h"
#include "view/CKestrovaView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kName = u"Restoredname"_s;

QString recordWithNotes(qsizetype noteLength)
{
    const QJsonObject patient{{u"lastName"_s, kName}, {u"firstName"_s, u"Jane"_s}};
    const QJsonObject visit{{u"examDate"_s, u"2026-12-01"_s},
                            {u"notes"_s, QString(u"Back pain after lifting; reviewed. "_s).repeated(noteLength / 34 + 1).left(noteLength)}};
    const QJsonObject record{{u"format"_s, u"kestrova-record"_s},
                             {u"version"_s, 1},
                             {u"forms"_s, QJsonArray()},
                             {u"shared"_s, QJsonObject{{u"patient"_s, patient}, {u"visit"_s, visit}}},
                             {u"formData"_s, QJsonObject()}};
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Indented));
}

// A copy of unsaved work, as a program that was killed leaves it.
void leaveCopy(const QString& text)
{
    RecoveryStore gone(RecoveryStore::defaultFolder());
    gone.begin({QString(), FileStamp(), QDateTime::currentDateTimeUtc(), text}, true);
    gone.takeFullCopy(true);
    gone.waitForWrites();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// Milliseconds from the page's load to the name on the form; -1 when it never came.
double restoreTime(const QString& text)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    leaveCopy(text);

    CKestrovaView view;
    view.widget()->resize(1400, 900);
    view.widget()->show();
    QElapsedTimer sinceLoad;
    QObject::connect(view.host(), &WebHost::documentComplete, view.host(), [&] {
        if (!sinceLoad.isValid())
            sinceLoad.start();
    });
    view.RestoreUnsavedWorkOnLoad();
    view.LoadHtmlInterfaceFrom(QStringLiteral(KESTROVA_BUILD_DIR));
    QElapsedTimer deadline;
    deadline.start();
    const QString probe = u"(function(){var e=document.querySelector('[data-path=\"patient.lastName\"] input');"
                          "return e?e.value:'';})()"_s;
    while (deadline.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QString value;
        // Only between the view's own steps: a probe must not run inside one of its waits.
        if (sinceLoad.isValid() && view.IsIdle() && view.host()->readResult(probe, value) && value == kName)
            return sinceLoad.nsecsElapsed() / 1e6;
    }
    return -1;
}

// The same with the program as a process: ms from its page's load to its first idle
// moment after it; -1 when it gave no marks.
double processRestoreTime(const QString& text)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    leaveCopy(text);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"KESTROVA_STARTUP_MARKS"_s, u"1"_s);
    QProcess program;
    program.setProcessEnvironment(env);
    program.setStandardErrorFile(QProcess::nullDevice());
    program.start(QStringLiteral(KESTROVA_BUILD_DIR) + u"/kestrova"_s);
    QElapsedTimer deadline;
    deadline.start();
    QByteArray line;
    while (!line.contains('\n') && deadline.elapsed() < 60000 && program.state() != QProcess::NotRunning) {
        program.waitForReadyRead(200);
        line += program.readAllStandardOutput();
    }
    double ms = -1;
    const qsizetype reported = line.indexOf("reported="), idle = line.indexOf("defaults=");
    if (reported >= 0 && idle >= 0) {
        const qint64 from = line.mid(reported + 9).split(' ').constFirst().toLongLong();
        const qint64 to = line.mid(idle + 9).split('\n').constFirst().toLongLong();
        if (from > 0 && to > 0)
            ms = (to - from) / 1e6;
    }
    program.write("\n");
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    return ms;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchPage::prepareEngine();
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool asProcess = arguments.removeAll(u"--process"_s) > 0;
    const int runs = arguments.isEmpty() ? 5 : std::max(1, arguments.constFirst().toInt());
    Prompts::setTestMode(true);

    std::printf("%-8s %9s %9s\n", "record", "median ms", "max ms");
    const std::pair<const char*, qsizetype> sizes[] = {{"200 KB", 200'000}, {"small", 200}};
    for (const auto& [name, noteLength] : sizes) {
        const QString text = recordWithNotes(noteLength);
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            times.push_back(asProcess ? processRestoreTime(text) : restoreTime(text));
            if (times.back() < 0)
                std::fprintf(stderr, "%s: the work did not come back\n", name);
        }
        std::printf("%-8s %9.0f %9.0f\n", name, median(times), *std::max_element(times.begin(), times.end()));
        std::fflush(stdout);
    }
    for (const auto& shown : Prompts::shownMessages())
        std::fprintf(stderr, "message: %s\n", qPrintable(shown.text));
    std::printf(asProcess ? "\nms: from the program's report of the page's load to its first idle moment after it.\n"
                          : "\nms: from the page's load to the restored name in its field.\n");
    return 0;
}
