// Start-up marks for bench/bench_startup. Only when KESTROVA_STARTUP_MARKS is set in the
// environment: the program prints one line to stdout with the times (steady clock, ns)
// at which main() began, the window was first shown, the page loaded, the document was
// reported and the clinic defaults were applied; then it quits on a line from stdin.
#pragma once

#include <QtGlobal>

class CKestrovaApp;

namespace StartupMarks {

qint64 now();
bool wanted();
void install(CKestrovaApp& app, qint64 mainEntered);

} // namespace StartupMarks
