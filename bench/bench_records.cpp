// Records of 50 KB, 5 MB and 30 MB through the real forms page. For each size:
//  - Open: the whole command, and its parts (the file read, the record's way into the
//    page, the page's own load); Save, and whether a second save writes the same bytes.
//  - Typing: real key presses into a field of the open record, a few a second. For each
//    key the page's own work (its input handlers) and the delay from the key press to
//    the frame that shows it; the way of the changes into the recovery journal.
//  - A full recovery copy, asked for while typing goes on: the window thread's longest
//    stall while it is made (it is made on the store's thread), the keys' delay meanwhile,
//    and how long the store's thread takes for it.
// The records are the page's test visit with long notes, as a visit with typed history
// and pasted letters has, mostly in a form this version of the page does not show.
//   bench_records [runs [sizes]]      (offscreen; QT_QPA_PLATFORM may name another platform)

#include "bench/BenchPage.h"
#include "host/Prompts.h"
#include "storage/TextFiles.h"
#include "view/CKestrovaView.h"
#include "view/StorageTexts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kKeys = 30;
constexpr int kKeyGapMs = 120;

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double maximum(const std::vector<double>& values)
{
    return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
}

// Runs the event loop for a while, as the program's main loop would between keys.
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template <typename Condition>
bool waitUntil(Condition condition, int timeoutMs = 120000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The page's test visit (as the page writes it) with notes of about `bytes` in all: a
// few in the visit's own fields, the rest in a form this page does not know.
QString recordOfSize(const QString& testVisit, qsizetype bytes)
{
    static const QString note =
        u"Reviewed the history with the patient; no new complaints since the last visit. Blood pressure "
        "rechecked after five minutes seated. Discussed sleep hygiene, hydration and lifting technique "
        "(Zo\u00eb M\u00fcller, \u201cquoted\u201d, \u6771\u4eac). Will recheck at the next visit. "_s;
    QJsonObject record = QJsonDocument::fromJson(testVisit.toUtf8()).object();
    const qsizetype valueLength = 50000;
    const QString filler = note.repeated(valueLength / note.size() + 1).left(valueLength);
    QJsonObject formData = record.value(u"formData"_s).toObject();
    QJsonObject dot = formData.value(u"mcsa-5875"_s).toObject();
    dot.insert(u"historyComments"_s, note.repeated(std::min<qsizetype>(20, bytes / note.size() / 4)));
    formData.insert(u"mcsa-5875"_s, dot);
    record.insert(u"formData"_s, formData);
    QJsonObject notes;
    qsizetype total = QJsonDocument(record).toJson(QJsonDocument::Compact).size();
    for (int i = 0; total + valueLength * 3 / 2 < bytes; ++i) {
        notes.insert(u"note%1"_s.arg(i, 4, 10, QLatin1Char('0')), filler);
        total += filler.toUtf8().size() + 16;
    }
    if (!notes.isEmpty())
        formData.insert(u"future-form"_s, notes);
    record.insert(u"formData"_s, formData);
    return QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
}

// In the page: for each key press, the time its input handlers took and the time from
// the key to the next frame; each frame is reported on the console as "bench-frame".
const QString kKeyProbe = uR"(
(function () {
    if (window.benchKeys) return;
    window.benchKeys = [];
    var keyAt = 0, inputAt = 0;
    document.addEventListener('keydown', function () { keyAt = performance.now(); }, true);
    document.addEventListener('input', function () { inputAt = performance.now(); }, true);
    window.addEventListener('input', function () {
        var handled = performance.now(), from = keyAt;
        requestAnimationFrame(function () {
            setTimeout(function () {
                window.benchKeys.push([handled - inputAt, performance.now() - from]);
                console.log('kestrova:change:bench-frame');
            }, 0);
        });
    });
})();
)"_s;

struct Typist {
    CKestrovaView& view;
    int frames = 0;

    explicit Typist(CKestrovaView& v) : view(v)
    {
        QObject::connect(view.host(), &WebHost::fieldChanged, view.host(), [this](const QString& report) {
            if (report == u"bench-frame")
                ++frames;
        });
    }

    bool focusField()
    {
        QWidget* window = view.widget()->window();
        window->activateWindow();
        window->raise();
        view.widget()->setFocus();
        return view.ExecuteScript(kKeyProbe)
               && view.ExecuteScript(u"window.benchKeys=[];document.querySelector("
                                     "'[data-path=\"patient.firstName\"] input').focus();"_s);
    }

    // One key press; the host's time from the press to the frame that shows it, or -1.
    double press(char letter)
    {
        QWidget* target = view.widget()->focusProxy() ? view.widget()->focusProxy() : view.widget();
        const int before = frames;
        QElapsedTimer timer;
        timer.start();
        const QString text(QChar::fromLatin1(letter));
        QKeyEvent down(QEvent::KeyPress, Qt::Key_A + (letter - 'a'), Qt::NoModifier, text);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_A + (letter - 'a'), Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &down);
        QCoreApplication::sendEvent(target, &up);
        if (!waitUntil([&] { return frames > before; }, 20000))
            return -1;
        return timer.nsecsElapsed() / 1e6;
    }

    // The page's own measures of the keys so far: [handlers ms, key to frame ms].
    bool pageTimes(std::vector<double>& handlers, std::vector<double>& toFrame)
    {
        QString text;
        if (!view.ExecuteScript(u"document.getElementById('nativeBuffer').value="
                                "window.benchKeys.map(function(k){return k.join(' ');}).join('\\n');"_s)
            || !view.ReadNativeBuffer(text))
            return false;
        for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
            handlers.push_back(line.section(u' ', 0, 0).toDouble());
            toFrame.push_back(line.section(u' ', 1, 1).toDouble());
        }
        return view.ExecuteScript(u"window.benchKeys=[];"_s);
    }
};

// The window thread's longest gap between two turns of its event loop while `busy`.
struct StallWatch {
    QTimer tick;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;

    StallWatch()
    {
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(2);
        QObject::connect(&tick, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
    }
    void start()
    {
        longest = 0;
        clock.start();
        last = 0;
        tick.start();
    }
    double stop()
    {
        tick.stop();
        longest = std::max(longest, clock.nsecsElapsed() - last);
        return longest / 1e6;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchPage::prepareEngine();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    // Which sizes, by number: "012" is all three.
    const QByteArray chosen = argc > 2 ? QByteArray(argv[2]) : QByteArray("012");
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    Prompts::setTestMode(true);

    CKestrovaView view;
    QWidget* widget = view.widget();
    widget->resize(1400, 900);
    widget->show();
    QEventLoop loading;
    bool loaded = false;
    QObject::connect(view.host(), &WebHost::documentComplete, &loading, [&] {
        loaded = true;
        loading.quit();
    });
    QTimer::singleShot(60000, &loading, &QEventLoop::quit);
    view.LoadHtmlInterfaceFrom(QStringLiteral(KESTROVA_BUILD_DIR));
    loading.exec();
    if (!loaded) {
        std::fprintf(stderr, "the page did not load\n");
        return 1;
    }
    // The view runs what the load started (the clinic defaults) before anything else.
    waitUntil([&] { return view.IsIdle(); });
    view.host()->setScriptTimeout(600000);

    QString testVisit;
    if (!view.ExecuteScript(u"fillTestData();"_s) || !view.ExecuteScript(StorageTexts::collectRecordScript())
        || !view.ReadNativeBuffer(testVisit)) {
        std::fprintf(stderr, "the page gave no test visit\n");
        return 1;
    }
    // The test visit itself is not kept.
    Prompts::setNextAnswer(1);
    view.NewRecord();
    Prompts::clearTestRecords();

    const std::pair<const char*, qsizetype> sizes[] = {
        {"50 KB", qsizetype(50'000)}, {"5 MB", qsizetype(5'000'000)}, {"30 MB", qsizetype(30'000'000)}};
    Typist typist(view);
    StallWatch stall;
    const QString path = GetRecordsFolder() + u"/bench.kiv"_s;

    std::printf("%-6s %9s | %8s %8s %8s | %8s %5s\n", "record", "open ms", "read", "to page", "load", "save ms",
                "same");
    struct Typing {
        std::vector<double> handlers, toFrame, hostDelay, journal;
        double copyAsk = 0, copyStall = 0, copyStore = 0, copyKeyDelay = 0;
        bool copyOk = true;
    };
    std::vector<Typing> typing;
    std::vector<const char*> typedSizes;
    for (int s = 0; s < 3; ++s) {
        if (!chosen.contains(char('0' + s)))
            continue;
        const auto& [name, bytes] = sizes[s];
        WriteUtf8File(path, recordOfSize(testVisit, bytes));
        // The first save writes the page's own canonical form of the record.
        Prompts::setNextFileName(path);
        view.OpenRecord();
        view.SaveRecord(false);
        const QByteArray before = fileBytes(path);

        std::vector<double> opens, reads, toPage, pageLoads, saves;
        bool same = true;
        for (int i = 0; i < runs; ++i) {
            Prompts::setNextFileName(path);
            QElapsedTimer timer;
            timer.start();
            view.OpenRecord();
            opens.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            view.SaveRecord(false);
            saves.push_back(timer.nsecsElapsed() / 1e6);
            same = same && fileBytes(path) == before;
            // The parts of an open, one after the other.
            QString text;
            timer.restart();
            ReadUtf8File(path, text);
            reads.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            same = view.WriteNativeBuffer(text) && same;
            toPage.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            same = view.ExecuteScript(StorageTexts::loadRecordScript()) && same;
            pageLoads.push_back(timer.nsecsElapsed() / 1e6);
        }
        const bool failed = !Prompts::shownMessages().isEmpty();
        for (const auto& shown : Prompts::shownMessages())
            std::fprintf(stderr, "message: %s\n", qPrintable(shown.text));
        Prompts::clearTestRecords();
        std::printf("%-6s %9.0f | %8.0f %8.0f %8.0f | %8.0f %5s%s\n", name, median(opens), median(reads),
                    median(toPage), median(pageLoads), median(saves), same ? "yes" : "NO",
                    failed ? "  (a message was shown)" : "");
        std::fflush(stdout);

        // Typing into the record just opened.
        Prompts::setNextFileName(path);
        view.OpenRecord();
        Typing t;
        if (!typist.focusField()) {
            std::fprintf(stderr, "the field could not be focused\n");
            return 1;
        }
        for (int i = 0; i < kKeys; ++i) {
            t.hostDelay.push_back(typist.press(char('a' + i % 26)));
            if (t.hostDelay.back() > 200)
                std::fprintf(stderr, "%s: key %d took %.0f ms\n", name, i, t.hostDelay.back());
            idle(kKeyGapMs);
            if (i % 10 == 9) {
                // The changes the page holds go to the journal, and it to the disk.
                QElapsedTimer timer;
                timer.start();
                view.TakeSnapshot();
                view.Recovery().waitForWrites();
                t.journal.push_back(timer.nsecsElapsed() / 1e6);
            }
        }
        typist.pageTimes(t.handlers, t.toFrame);

        // A full copy while typing goes on.
        std::atomic<bool> written{false};
        stall.start();
        QElapsedTimer copyTimer;
        copyTimer.start();
        view.Recovery().takeFullCopy(true);
        t.copyAsk = copyTimer.nsecsElapsed() / 1e6;
        std::thread waiter([&] {
            view.Recovery().waitForWrites();
            written = true;
        });
        std::vector<double> during;
        for (int i = 0; !written; ++i) {
            during.push_back(typist.press(char('a' + i % 26)));
            if (!written)
                idle(kKeyGapMs);
        }
        t.copyStore = copyTimer.nsecsElapsed() / 1e6;
        t.copyStall = stall.stop();
        waiter.join();
        t.copyKeyDelay = maximum(during);
        t.copyOk = view.Recovery().lastSaveSucceeded();
        std::vector<double> ignored;
        typist.pageTimes(ignored, ignored);
        typing.push_back(t);
        typedSizes.push_back(name);
        // The next size starts from a saved form.
        view.SaveRecord(false);
    }

    std::printf("\n%-6s | %8s %8s | %8s %8s | %8s %8s | %7s | %9s %9s %9s %9s\n", "record", "page ms", "max",
                "frame ms", "max", "host ms", "max", "journal", "copy ask", "UI stall", "key max", "store ms");
    for (size_t i = 0; i < typing.size(); ++i) {
        const Typing& t = typing[i];
        std::printf("%-6s | %8.2f %8.2f | %8.1f %8.1f | %8.1f %8.1f | %7.1f | %9.2f %9.1f %9.1f %9.0f%s\n",
                    typedSizes[i], median(t.handlers), maximum(t.handlers), median(t.toFrame), maximum(t.toFrame),
                    median(t.hostDelay), maximum(t.hostDelay), median(t.journal), t.copyAsk, t.copyStall,
                    t.copyKeyDelay, t.copyStore, t.copyOk ? "" : "  (write failed)");
    }
    std::printf("\npage ms: the page's input handlers for one key; frame ms: key to the next frame, in the page;\n"
                "host ms: key press sent to that frame reported back; journal: the page's pending changes to the\n"
                "journal on disk; copy ask: the window thread's call; UI stall: its longest gap while the copy\n"
                "was made; key max: slowest key meanwhile; store ms: the copy on the store's thread.\n");
    return 0;
}
