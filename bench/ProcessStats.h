// What the benchmarks read of processes from /proc: CPU time of one process, and of a
// process with all of its descendants (the engine's helper processes).
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>

#include <unistd.h>

namespace ProcessStats {

// User and system CPU time of one process so far, in seconds; -1 when it cannot be read.
// Its parent's id goes to `parent` when asked for.
inline double cpuSeconds(qint64 pid, qint64* parent = nullptr)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command name, which is in parentheses and may hold spaces.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    if (parent)
        *parent = fields.at(1).toLongLong();
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// CPU time of the process and all of its descendants, in seconds.
inline double treeCpuSeconds(qint64 root)
{
    std::map<qint64, qint64> parents;
    std::map<qint64, double> cpu;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        qint64 parent = 0;
        const double seconds = isPid ? cpuSeconds(pid, &parent) : -1;
        if (seconds < 0)
            continue;
        parents[pid] = parent;
        cpu[pid] = seconds;
    }
    double total = 0;
    for (const auto& [pid, seconds] : cpu) {
        for (qint64 p = pid; p > 1; p = parents.count(p) ? parents[p] : 0) {
            if (p == root) {
                total += seconds;
                break;
            }
        }
    }
    return total;
}

} // namespace ProcessStats
