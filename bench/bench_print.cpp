// Print preparation of the complete test-data packet with one long typed note, at
// 64 Ki, 256 Ki and 1 Mi characters: the time preparePrintPacket() takes, the sheets
// it lays out, and whether every word of the note arrived once and in order. The
// machine may be shared: besides the page's own clock, the CPU time of the whole
// process tree (this process and the engine's helpers) over the call is shown.
//
//   QT_QPA_PLATFORM=offscreen ./bench_print [rounds]
#include "bench/BenchPage.h"
#include "bench/ProcessStats.h"
#include "host/WebHost.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <map>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Types a note of prose-like words in paragraphs, every tenth one numbered.
QString typeNoteScript(int characters)
{
    return uR"(
(function () {
    var note = document.querySelector('#formArea textarea'), words = [], length = 0, n = 0;
    var vocabulary = ['patient', 'reports', 'pain', 'in', 'the', 'lower', 'back', 'after', 'lifting', 'a',
        'box', 'at', 'work;', 'no', 'numbness', 'or', 'weakness.', 'Exam', 'shows', 'tenderness'];
    while (length < %1) {
        var word = (n % 10 === 9 ? 'w' + n : vocabulary[(n * 7) % vocabulary.length]) + (n % 150 === 149 ? '\n\n' : ' ');
        words.push(word); length += word.length; ++n;
    }
    note.value = words.join('').slice(0, %1).replace(/\S*$/, '');
    note.dispatchEvent(new Event('input', { bubbles: true }));
    // Laid out as the screen shows it before anyone asks for a print.
    document.body.getBoundingClientRect();
})();
)"_s.arg(characters);
}

// Prepares the packet, timed by the page's clock.
const QString prepareScript = u"var prepareStart = performance.now(); preparePrintPacket();"
                              " window.prepareSeconds = (performance.now() - prepareStart) / 1000;"_s;

// The page answers "seconds sheets inOrder".
const QString checkScript = uR"(
(function () {
    var expected = document.querySelector('#formArea textarea').value.split(/\s+/).filter(Boolean);
    var printed = document.getElementById('printRoot').textContent;
    var at = printed.indexOf(expected[0] + ' ' + expected[1] + ' '), ok = at >= 0;
    for (var i = 0; ok && i < expected.length; ++i) {
        at = printed.indexOf(expected[i], at);
        ok = at >= 0;
        at += expected[i].length;
    }
    document.getElementById('nativeBuffer').value = window.prepareSeconds.toFixed(3) + ' '
        + document.querySelectorAll('#printRoot .p-sheet').length + ' ' + (ok ? 'yes' : 'NO');
})();
)"_s;

} // namespace

int main(int argc, char* argv[])
{
    BenchPage::prepareEngine();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 1;

    WebHost host;
    host.setScriptTimeout(600000);
    if (!BenchPage::loadFormsPage(host) || !host.runScript(u"fillTestData();"_s)) {
        std::fprintf(stderr, "the forms page did not load\n");
        return 1;
    }
    std::printf("%-10s %10s %8s %8s %9s\n", "note", "page s", "cpu s", "sheets", "in order");
    int failures = 0;
    for (const int characters : {64 << 10, 256 << 10, 1 << 20}) {
        for (int round = 0; round < rounds; ++round) {
            QString answer;
            bool ran = host.runScript(typeNoteScript(characters));
            const double cpuBefore = ProcessStats::treeCpuSeconds(getpid());
            ran = ran && host.runScript(prepareScript);
            const double cpu = ProcessStats::treeCpuSeconds(getpid()) - cpuBefore;
            if (!ran || !host.runScript(checkScript) || !host.readBuffer(answer))
                answer = u"- - NO"_s;
            const QStringList parts = answer.split(u' ');
            if (parts.value(2) != u"yes"_s)
                ++failures;
            std::printf("%-10s %10s %8.2f %8s %9s\n", qPrintable(QString::number(characters / 1024) + u" KiB"_s),
                        qPrintable(parts.value(0)), cpu, qPrintable(parts.value(1)), qPrintable(parts.value(2)));
            std::fflush(stdout);
        }
    }
    return failures ? 1 : 0;
}
