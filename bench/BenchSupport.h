#pragma once

// What the benchmarks share: timing a piece of work several times and
// taking the median (other builds share the machine), the process's peak
// memory, and one printed line per figure with its floor or target beside it.

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

namespace bench {

inline double elapsedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// The CPU time the calling thread has used, in ms: on a shared machine the
// wall time also counts the time other processes held the cores.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The median wall time of `repeats` runs of `work`; `between` runs untimed
// before each (closing what the last run opened, say).
inline double medianMs(int repeats, const std::function<void()>& work,
                       const std::function<void()>& between = {})
{
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        if (between)
            between();
        times.push_back(elapsedMs(work));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A figure of /proc/self/status in kB: VmHWM (the peak resident memory) or VmRSS (now).
inline long statusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The process's peak resident memory in kB.
inline long peakMemoryKb()
{
    return statusKb("VmHWM:");
}

// The process's resident memory now, in kB.
inline long residentMemoryKb()
{
    return statusKb("VmRSS:");
}

// The conditions a run's figures were taken under: the machine's load
// average (other builds share it) and the time zone (TZ unset makes glibc
// look at /etc/localtime on every local-time conversion).
inline void printConditions()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each line out as it comes, also into a file
    QFile load(QStringLiteral("/proc/loadavg"));
    const QByteArray average =
        load.open(QIODevice::ReadOnly) ? load.readAll().split(' ').mid(0, 3).join(' ') : "?";
    const QByteArray zone = qEnvironmentVariableIsSet("TZ") ? '"' + qgetenv("TZ") + '"' : "unset";
    std::printf("load average %s, TZ %s\n", average.constData(), zone.constData());
    std::fflush(stdout);
}

// What follows a figure's target: "  NOT MET" when the figure misses it,
// nothing when it meets it.
inline const char* verdict(bool met)
{
    return met ? "" : "  NOT MET";
}

// "figure  value ms   floor ms   ratio   (target)"; a target of 0 prints none.
// The ratio given is the median of runs each set against the floor read
// beside it, which the drifting speed of a shared machine moves least.
inline void ratioLine(const char* figure, double value, double floor, double ratio, double target)
{
    std::printf("%-52s %9.1f ms  floor %9.1f ms  ratio %5.2f", figure, value, floor, ratio);
    if (target > 0)
        std::printf("  (target <= %.2f)%s", target, verdict(ratio <= target));
    std::printf("\n");
}

inline void ratioLine(const char* figure, double value, double floor, double target)
{
    ratioLine(figure, value, floor, floor > 0 ? value / floor : 0, target);
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// A figure and the floor read beside it, in runs taken in turn so that
// both meet the same load of a shared machine: the medians of each and the
// median of each run's ratio to its floor.
struct Beside
{
    Beside(const std::vector<double>& values, const std::vector<double>& floors)
        : value(median(values)), floor(median(floors))
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < values.size() && i < floors.size(); ++i)
            ratios.push_back(floors[i] > 0 ? values[i] / floors[i] : 0);
        ratio = median(ratios);
    }
    double value, floor, ratio = 0;
};

// "figure  value ms   (target < N ms)"; a target of 0 prints none.
inline void timeLine(const char* figure, double value, double targetMs, const QString& note = {})
{
    const QString target = targetMs <= 0 ? QString()
                                         : QStringLiteral("  (target < %1 ms)%2")
                                               .arg(targetMs)
                                               .arg(QString::fromLatin1(verdict(value < targetMs)));
    std::printf("%-52s %9.2f ms%s%s\n", figure, value, qPrintable(target),
                note.isEmpty() ? "" : qPrintable(QStringLiteral("  ") + note));
}

} // namespace bench
